// tal-json: one JSON request per line in, one compact JSON line per request out.
#include <iostream>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::cout << "{\"error\": \"not available\"}\n" << std::flush;
    }
    return 0;
}
