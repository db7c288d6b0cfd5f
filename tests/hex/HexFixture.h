#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"
#include "tests/hex/HexText.h"
#include "tests/support/UniqueFolder.h"

namespace orvanta::testing {

// A fresh image and reader (over 1 MiB: on the heap) and a temporary directory per test.
class HexFileTest : public ::testing::Test {
  protected:
    // A folder of this test's own: the suites run in parallel, and so may two builds' suites.
    void SetUp() override { dir_ = makeUniqueFolder("orvanta-hex-"); }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string writeFile(const std::string& text, const char* fileName = "image.hex") {
        const auto path = (dir_ / fileName).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int32_t loadText(const std::string& text) {
        return reader_->load(writeFile(text).c_str(), out_);
    }
    bool isLoaded(uint32_t address) const { return image_->isLoaded(address); }

    std::filesystem::path dir_;
    std::unique_ptr<FirmwareImage> image_ = std::make_unique<FirmwareImage>();
    std::unique_ptr<IntelHexReader> reader_ = std::make_unique<IntelHexReader>(*image_);
    const uint8_t* out_ = nullptr;
};

}  // namespace orvanta::testing
