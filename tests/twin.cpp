// A program built without the project's hardening, to tell what the toolchain does by itself,
// and whether it makes a fortified printf of a printf.

#include <cstdio>

int main(int argc, char **)
{
    std::printf("%d\n", argc);
    return 0;
}
