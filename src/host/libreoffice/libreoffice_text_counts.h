#pragma once

namespace orv::host {

// Counts one cell text rendered by the LibreOffice host; `fallback`: LibreOffice's own text.
void NoteRenderedText(bool fallback);

}  // namespace orv::host
