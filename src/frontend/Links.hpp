// The web links the menus open: settings with their default addresses, kept in one place.
#pragma once

#include <string>

#include "engine/services.hpp"

namespace railsite::links {

/// Setting names and the addresses used when no setting overrides them.
inline constexpr const char* kPrivacyKey = "privacy_url";
inline constexpr const char* kPrivacyDefault = "https://railsite.example.org/privacy";
inline constexpr const char* kStorePageKey = "store_url";
inline constexpr const char* kStorePageDefault = "https://railsite.example.org/store";

/// The privacy page.
inline std::string privacyPage(const rs::Settings& s) { return s.text(kPrivacyKey, kPrivacyDefault); }
/// The game's store page, where players rate it.
inline std::string storePage(const rs::Settings& s) { return s.text(kStorePageKey, kStorePageDefault); }

}  // namespace railsite::links
