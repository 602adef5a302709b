// How a test starts one of the project's own programs as a separate process. On a cross build
// the tests run under an emulator (qemu-user), which does not follow into the programs its
// guest starts, so the command begins with the same emulator words ctest uses.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace rstest {

/// The command line that runs `program`: the emulator's words, one a line in
/// RAILSITE_TEST_EMULATOR when the build has one, then the program itself.
inline std::vector<std::string> programCommand(const std::string& program) {
    std::vector<std::string> words;
#ifdef RAILSITE_TEST_EMULATOR
    std::istringstream emulator(RAILSITE_TEST_EMULATOR);
    for (std::string word; std::getline(emulator, word);)
        if (!word.empty()) words.push_back(word);
#endif
    words.push_back(program);
    return words;
}

}  // namespace rstest
