// Fetches one HTTPS address through the libcurl and Mbed TLS built from the Android source trees,
// trusting the CA folder that engine::firstCaFolder picks from the candidates, as the engine does
// on a device (CurlHttpTransport). Prints "status <code>" or "error <curl's message>"; exits 0
// on status 200. Built by app/jni/CMakeLists.txt with FORTVALE_ANDROID_TREES_ON_DESKTOP; run by
// tests/android/tls/check_ca_folder.py.
// Usage: fortvale_ca_folder_fetch URL [CANDIDATE_FOLDER...]
#include <curl/curl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/net/CaFolder.h"

namespace {

size_t discard(char*, size_t size, size_t count, void*) { return size * count; }

}  // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL [CANDIDATE_FOLDER...]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> candidates(argv + 2, argv + argc);
    const std::string folder = engine::firstCaFolder(candidates);

    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    if (!easy) return 1;
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy, CURLOPT_URL, argv[1]);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!folder.empty()) curl_easy_setopt(easy, CURLOPT_CAPATH, folder.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 20L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    const CURLcode result = curl_easy_perform(easy);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    curl_global_cleanup();
    std::printf("folder %s\n", folder.empty() ? "(none)" : folder.c_str());
    if (result != CURLE_OK) {
        std::printf("error %s\n", error[0] ? error : curl_easy_strerror(result));
        return 1;
    }
    std::printf("status %ld\n", status);
    return status == 200 ? 0 : 1;
}
