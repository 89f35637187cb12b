/*
 * Moves the four given texts into the record and works out the icon's file name anew on each call.
 */
#include "GameAds.h"

#include <utility>

#include "MyUtils.h"

GameAds::GameAds(std::string nameText, std::string packageNameText, std::string iconText, std::string descriptionText)
    : name(std::move(nameText)),
      packageName(std::move(packageNameText)),
      icon(std::move(iconText)),
      description(std::move(descriptionText)) {}

std::string GameAds::getNameIcon() const { return MyUtils::base_name(icon); }
