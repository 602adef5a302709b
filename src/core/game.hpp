// The game's shared vocabulary: scene names and build indices, store keys, tags.
#pragma once

namespace railsite {

/// Scenes of the build, by build index and name.
namespace scenes {
inline constexpr int kSplashIndex = 0;
inline constexpr int kMainMenuIndex = 1;
inline constexpr int kGamePlayIndex = 2;
inline constexpr const char* kMainMenu = "MainMenu";
inline constexpr const char* kGamePlay = "GamePlay";
}  // namespace scenes

/// Levels of the main menu's list, numbered from 1 (what "Level_No" holds for that flow).
inline constexpr int kMainMenuLevels = 11;

/// "Level_No" past the main menu's levels names a level of the extended menu: its level buttons
/// are named kMainMenuLevels + N for its level N. The gameplay scene opens that menu's flow for
/// such a number. Returns N, or 0 when `levelNo` names no level of the extended menu.
inline constexpr int extendedMenuLevel(int levelNo, int extendedLevels) {
    return levelNo > kMainMenuLevels && levelNo <= kMainMenuLevels + extendedLevels ? levelNo - kMainMenuLevels : 0;
}

/// Keys of the progress store.
namespace keys {
inline constexpr const char* kLevelNo = "Level_No";
inline constexpr const char* kIsNext = "IsNext";
inline constexpr const char* kLevelUnlocked = "LevelUnlocked";
inline constexpr const char* kLevels = "levels";
inline constexpr const char* kCash = "cash";
inline constexpr const char* kDaimond = "daimond";
}  // namespace keys

}  // namespace railsite
