// The engine's tests reach the simulated handwriting service over libcurl,
// as the application does.
#include "text_engine/CurlTransport.h"

#include <gtest/gtest.h>

namespace {

class CurlNetworkEnvironment : public testing::Environment
{
public:
    void SetUp() override { text_engine::installCurlNetwork(); }
};

[[maybe_unused]] testing::Environment *const curlNetworkEnvironment
    = testing::AddGlobalTestEnvironment(new CurlNetworkEnvironment);

}  // namespace
