// What this toolchain makes of a printf when asked to fortify it.

#include <cstdio>

int main(int argc, char **)
{
    std::printf("%d\n", argc);
    return 0;
}
