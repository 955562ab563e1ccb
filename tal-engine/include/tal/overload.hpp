#pragma once
// overload: one visitor made of several lambdas, for std::visit over a variant:
//     std::visit(tal::Overload{[](const Step& s) { ... }, [](const Stop&) { ... }}, message);
namespace tal {

template <class... Fs>
struct Overload : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overload(Fs...) -> Overload<Fs...>;

}  // namespace tal
