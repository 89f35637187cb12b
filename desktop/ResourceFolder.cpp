/*
 * Finds the asset folder by building an ordered list of candidates and taking the first that holds
 * a marker file. locate joins the steps: given no program folder it asks SDL for one, and if that
 * is empty too, only the built-in folder is tried.
 */
#include "ResourceFolder.h"

#include <SDL.h>

#include <sys/stat.h>

#include <filesystem>

#include "BuildSettings.h"
#include "engine/base/Log.h"

namespace {
// A file every complete asset folder has; a folder without it is a stale or partial copy.
const char* const kMarkerFile = "tank_quillon.plist";

bool holdsAssets(const std::string& folder) {
    struct stat info;
    // stat follows links, so a link to the marker file counts, while a directory of that name does
    // not.
    return ::stat((folder + "/" + kMarkerFile).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string programFolderOfThisProcess() {
    char* base = SDL_GetBasePath();
    if (!base) return "";
    // Copied before the free, as SDL leaves the returned buffer to the caller to release.
    std::string folder = base;
    SDL_free(base);
    return folder;
}
}  // namespace

std::vector<std::string> ResourceFolder::candidates(const std::string& programFolder) {
    std::vector<std::string> folders;
    // With an empty program folder the installed path would be taken relative to the working
    // directory, so that candidate is left out.
    if (!programFolder.empty())
        folders.push_back((std::filesystem::path(programFolder) / FORTVALE_INSTALLED_RESOURCES).lexically_normal().string());
    folders.push_back(FORTVALE_RESOURCES_DIR);
    return folders;
}

std::string ResourceFolder::locate(const std::string& programFolder) {
    return firstHoldingAssets(candidates(programFolder.empty() ? programFolderOfThisProcess() : programFolder));
}

std::string ResourceFolder::firstHoldingAssets(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (holdsAssets(folder)) {
            ENGINE_LOG("Assets from %s", folder.c_str());
            return folder;
        }
    }
    std::string tried;
    for (const std::string& folder : folders) tried += (tried.empty() ? "" : ", ") + folder;
    ENGINE_LOG_ERROR("The game's assets are not installed: no %s in %s", kMarkerFile, tried.c_str());
    return "";
}
