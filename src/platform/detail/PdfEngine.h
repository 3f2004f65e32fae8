#pragma once
// Private to the Pdf* sources: the MuPDF contexts. The first thread that asks
// (the main thread) uses the base context; every other thread gets its own
// clone, made on first use and dropped when the thread ends.

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include <QString>

namespace pdf::engine {

fz_context* context();
// The last MuPDF error message of this context, as text.
QString caught(fz_context* ctx);

}  // namespace pdf::engine
