#include "GameAds.h"

#include <utility>

GameAds::GameAds(std::string nameText, std::string packageNameText, std::string iconText, std::string descriptionText)
    : name(std::move(nameText)),
      packageName(std::move(packageNameText)),
      icon(std::move(iconText)),
      description(std::move(descriptionText)) {}

std::string GameAds::getNameIcon() const {
    size_t slash = icon.find_last_of("/\\");
    return slash == std::string::npos ? icon : icon.substr(slash + 1);
}
