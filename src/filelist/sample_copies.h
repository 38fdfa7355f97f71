#pragma once

// The user's own copies of the sample workbooks. The program's samples are installed where only
// the administrator may write (a package puts them in /usr/lib/orvandel/Samples), and a run over
// them changes them in place; so "Load Sample/Example Files" lists copies in a folder of the
// user's, never the installed files.

#include <stdexcept>
#include <string>
#include <string_view>

namespace orv::filelist {

// A sample that could not be copied; the message names the file and the reason.
class SampleCopyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Brings the user's copy of the installed sample `name` (a file of `installed`) up to date in
// `copies` and answers the copy's path. The copy is made when it is missing or its bytes are no
// longer the installed file's (a run changed it, the user edited it, the installed sample was
// updated), so every load starts from the samples as shipped; a copy that is still the same is
// left alone. `copies` and its parents are made when missing. The new copy is written beside the
// old one and renamed over it, so a failed copy leaves the old one whole, and it gets the user's
// default permissions, whatever those of the installed file (read-only there). When `copies` is
// `installed` itself, nothing is copied. Throws SampleCopyError, also for an empty `copies` (the
// user has no data folder).
std::string RefreshSampleCopy(const std::string& installed, const std::string& copies,
                              std::string_view name);

}  // namespace orv::filelist
