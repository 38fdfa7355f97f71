#pragma once

// The host instance the program uses: each workbook opens in the host its content needs, the
// built-in host for Office Open XML packages and LibreOffice (started only when such a file is
// opened) for legacy binary, binary and OpenDocument workbooks.

#include <memory>

#include "host/object_model.h"

namespace orv::host {

// A new, invisible instance. Visible and InputBox reach options.ui with this instance, whichever
// host holds its workbooks.
std::unique_ptr<Application> CreateHostApplication(const HostOptions& options = {});

}  // namespace orv::host
