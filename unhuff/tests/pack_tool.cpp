// unhuff_pack < data > packed: the test packer as a filter, for the benchmark.
#include <iostream>
#include <iterator>
#include <string>

#include "unhuff/tests/packer.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::string data((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::cout << unhuff_test::pack(data);
    return std::cout ? 0 : 1;
}
