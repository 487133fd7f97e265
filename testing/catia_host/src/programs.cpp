/*
 * Gives tests the paths of two helper programs, set by build-time constants.
 */
#include "catia_host/programs.h"

namespace catia_host {

std::filesystem::path hostProgram() {
    return CATIA_HOST_PROGRAM;
}
std::filesystem::path toolbarProgram() {
    return TOOLBAR_STANDIN_PROGRAM;
}

}  // namespace catia_host
