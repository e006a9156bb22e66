#pragma once

#include "TextLineNet.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

// The line network scripts/install-line-reader.sh installs, opened once for a test program;
// a test that needs it fails where it is missing (and says how to install it).
inline const TextLineNet &installedNet()
{
    static const std::unique_ptr<TextLineNet> net = [] {
        QString error;
        std::unique_ptr<TextLineNet> opened = TextLineNet::open(&error);
        EXPECT_TRUE(opened) << "make test installs it (scripts/install-line-reader.sh): " << error.toStdString();
        return opened;
    }();
    if (!net)
        throw std::runtime_error("no line reader");
    return *net;
}
