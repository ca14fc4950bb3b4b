#include <cstdio>

int main() {
  std::puts("daycount");
  return 0;
}
