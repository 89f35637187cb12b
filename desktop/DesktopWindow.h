// The desktop window host, able to write the frame it is about to show as a PNG (the window's
// renderer can only be read before the frame is presented).
#pragma once

#include <string>

#include "engine/backend/WindowHost.h"

class DesktopWindow : public engine::WindowHost {
public:
    /// The next frame shown is also written to `path`.
    void captureNextFrame(const std::string& path) { capturePath = path; }

protected:
    void present() override;

private:
    std::string capturePath;
};
