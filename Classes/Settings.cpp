/*
 * Holds one set of values for the whole process, filled from the build settings on first use.
 * Setters change it in memory only, and getters return the strings by reference, so a reference
 * kept by a caller shows later changes.
 */
#include "Settings.h"

#include "BuildSettings.h"

namespace {
struct Values {
    std::string configUrl = FORTVALE_CONFIG_URL;
    std::string backupLinkUrl = FORTVALE_BACKUP_LINK_URL;
    std::string caFile;
    std::string packageId = FORTVALE_PACKAGE_ID;
    double chainDeadlineSeconds = 8.0;
};

Values& values() {
    static Values current;
    return current;
}
}  // namespace

const std::string& Settings::getConfigUrl() { return values().configUrl; }
void Settings::setConfigUrl(const std::string& url) { values().configUrl = url; }
const std::string& Settings::getBackupLinkUrl() { return values().backupLinkUrl; }
void Settings::setBackupLinkUrl(const std::string& url) { values().backupLinkUrl = url; }
const std::string& Settings::getCaFile() { return values().caFile; }
void Settings::setCaFile(const std::string& path) { values().caFile = path; }
const std::string& Settings::getPackageId() { return values().packageId; }
double Settings::getChainDeadlineSeconds() { return values().chainDeadlineSeconds; }
// Zero, a negative number or NaN fails the comparison and gives the default of 8 seconds.
void Settings::setChainDeadlineSeconds(double seconds) { values().chainDeadlineSeconds = seconds > 0 ? seconds : 8.0; }
// Replaces every field at once, including the CA file, which becomes empty again.
void Settings::reset() { values() = Values(); }
