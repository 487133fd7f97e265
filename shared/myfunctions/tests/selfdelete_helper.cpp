// Calls SelfDelete and reports through its exit code whether the program ended there.
#include "myfunctions/process.h"

int main() {
    MyFunctions::SelfDelete();
    return 3;
}
