#pragma once
// clamp: a value brought between two bounds that are computed. std::clamp is undefined when its upper
// bound is below its lower one, and bounds computed from a size (a plot's height less its margins, a
// figure's picture against the least height one is drawn at) cross when the size is small. Bounds
// that are constants and in order may stay std::clamp.
namespace tal {

// `value`, raised to `least` and then lowered to `most`: where the bounds cross, `most` holds (the
// room a size must fit in wins over the size it would like). NaN stays NaN, as with std::clamp.
template <class T>
constexpr T clamp_between(T value, T least, T most) {
    if (value < least) value = least;
    return most < value ? most : value;
}

}  // namespace tal
