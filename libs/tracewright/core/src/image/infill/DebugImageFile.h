#pragma once

#include <string>
#include <vector>

namespace tracewright::image::detail {

// Writes bytes to folder/name through an exclusively created temporary file
// with an unpredictable name in that folder, renamed over the target: a
// symlink at the target is replaced, never followed, and a failed write
// leaves no partial file. An empty folder means a private (0700) folder under
// the system's temporary folder. Returns the written path; throws
// cv::Exception naming the path when anything fails.
std::string write_file_replacing(
    const std::string &folder, const std::string &name, const std::vector<unsigned char> &bytes);

}  // namespace tracewright::image::detail
