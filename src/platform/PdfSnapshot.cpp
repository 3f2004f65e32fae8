/*
 * Builds a one-page PDF in memory by wrapping a source page, and optionally the first page of an
 * overlay PDF, as form XObjects and painting them through a short content stream. Input checks and
 * overlay loading come first, then one guarded MuPDF block opens the documents and copies the
 * forms, plain Qt code composes the operators, and a second guarded block writes the result. Both
 * blocks hand their objects to a shared cleanup at the end, so a failure in either still reaches
 * it. Saving to disk is a thin layer over the in-memory result.
 */
#include "PdfSnapshot.h"

#include <QFile>
#include <cmath>
#include <QSaveFile>

#include "detail/PdfEngine.h"

namespace pdf {

namespace {

// A page of `src` as a form XObject of `out`: its content (streams in one),
// its resources copied over, its media box as the form's box. Throws
// (MuPDF's way) on a broken page.
pdf_obj* pageAsForm(fz_context* ctx, pdf_document* out, pdf_document* src, int index, fz_rect* mediaOut) {
  // Changed inside fz_try and read after a possible longjmp, so these must be volatile to keep
  // defined values in fz_always.
  pdf_graft_map* volatile map = nullptr;
  fz_buffer* volatile content = nullptr;
  fz_buffer* volatile part = nullptr;
  pdf_obj* volatile res = nullptr;
  pdf_obj* volatile form = nullptr;
  fz_try(ctx) {
    pdf_obj* page = pdf_lookup_page_obj(ctx, src, index);
    fz_rect media = pdf_to_rect(ctx, pdf_dict_get_inheritable(ctx, page, PDF_NAME(MediaBox)));
    if (fz_is_empty_rect(media)) media = fz_make_rect(0, 0, 612, 792);
    pdf_obj* contents = pdf_dict_get(ctx, page, PDF_NAME(Contents));
    // A one-element array is unwrapped so that it too takes the direct copy path below.
    if (pdf_is_array(ctx, contents) && pdf_array_len(ctx, contents) == 1)
      contents = pdf_array_get(ctx, contents, 0);
    // One map serves both resources and content, so an object reachable from both is copied into
    // `out` once.
    map = pdf_new_graft_map(ctx, out);
    pdf_obj* own = pdf_dict_get_inheritable(ctx, page, PDF_NAME(Resources));
    // Either branch yields a reference owned here, whereas `own` is only borrowed from the page.
    res = own ? pdf_graft_mapped_object(ctx, map, own) : pdf_new_dict(ctx, out, 1);
    if (pdf_is_stream(ctx, contents)) {
      // One stream: its bytes go over as they are stored (no decoding and
      // compressing again); its dictionary becomes the form's.
      form = pdf_graft_mapped_object(ctx, map, contents);
      // The copied dictionary keeps its filter entries, which still describe the stored bytes;
      // these keys are what turn it into a form.
      pdf_dict_put(ctx, form, PDF_NAME(Type), PDF_NAME(XObject));
      pdf_dict_put(ctx, form, PDF_NAME(Subtype), PDF_NAME(Form));
      pdf_dict_put_rect(ctx, form, PDF_NAME(BBox), media);
      pdf_dict_put(ctx, form, PDF_NAME(Resources), res);
    } else {
      content = fz_new_buffer(ctx, 4096);
      const int n = pdf_is_array(ctx, contents) ? pdf_array_len(ctx, contents) : 0;
      for (int i = 0; i < n; ++i) {
        pdf_obj* s = pdf_array_get(ctx, contents, i);
        // Entries that are not streams are skipped. With no usable content the buffer stays empty
        // and the form paints nothing.
        if (!pdf_is_stream(ctx, s)) continue;
        part = pdf_load_stream(ctx, s);
        fz_append_buffer(ctx, content, part);
        fz_drop_buffer(ctx, part);
        // Cleared at once, or a throw from the next append would make fz_always drop it a second
        // time.
        part = nullptr;
        // Streams of one page may split anywhere between tokens.
        fz_append_byte(ctx, content, '\n');
      }
      form = pdf_new_xobject(ctx, out, media, fz_identity, res, content);
    }
    *mediaOut = media;
  }
  fz_always(ctx) {
    pdf_drop_obj(ctx, res);
    fz_drop_buffer(ctx, part);
    fz_drop_buffer(ctx, content);
    pdf_drop_graft_map(ctx, map);
  }
  // The error travels on to the caller, so this function must be called inside an fz_try. On
  // success the caller owns the returned form.
  fz_catch(ctx) { fz_rethrow(ctx); }
  return form;
}

// Fixed notation because PDF numbers have no exponent form: 0.00001 becomes 0.000010. Infinity and
// NaN become 0.
QByteArray number(double v) { return QByteArray::number(std::isfinite(v) ? v : 0.0, 'f', 6); }

// Qt and PDF both multiply row vectors, so the six values go out in cm operand order without
// transposing.
QByteArray matrixText(const QTransform& t) {
  return number(t.m11()) + ' ' + number(t.m12()) + ' ' + number(t.m21()) + ' ' + number(t.m22()) + ' ' +
         number(t.dx()) + ' ' + number(t.dy());
}

}  // namespace

Snapshot makeSnapshot(const SnapshotPage& page) {
  Snapshot result;
  // Clears the bytes as well as setting the message, so a failed result never carries partial
  // output.
  auto fail = [&result](const QString& m) {
    result.bytes.clear();
    result.error = m;
    return result;
  };
  if (page.size.isEmpty()) return fail(QStringLiteral("empty output page"));
  if (!QFile::exists(page.sourcePath)) return fail(QStringLiteral("no file at %1").arg(page.sourcePath));
  QByteArray overlay = page.overlayData;
  // In-memory bytes win over the path. A named file that is empty is an error, not a missing
  // overlay.
  if (overlay.isEmpty() && !page.overlayPath.isEmpty()) {
    QFile f(page.overlayPath);
    if (!f.open(QIODevice::ReadOnly)) return fail(QStringLiteral("no file at %1").arg(page.overlayPath));
    overlay = f.readAll();
    if (overlay.isEmpty()) return fail(QStringLiteral("empty overlay %1").arg(page.overlayPath));
  }
  fz_context* ctx = engine::context();
  if (!ctx) return fail(QStringLiteral("no MuPDF context"));

  const QByteArray source = QFile::encodeName(page.sourcePath);
  const double w = page.size.width(), h = page.size.height();
  // Output points with y down to the PDF page's own (y up).
  const QTransform outToPdf(1, 0, 0, -1, 0, h);

  // All start null so that the cleanup can run whichever step failed.
  pdf_document* volatile out = nullptr;
  pdf_document* volatile src = nullptr;
  pdf_document* volatile odoc = nullptr;
  fz_stream* volatile ostream = nullptr;
  pdf_obj* volatile pageForm = nullptr;
  pdf_obj* volatile overForm = nullptr;
  pdf_obj* volatile res = nullptr;
  pdf_obj* volatile newPage = nullptr;
  fz_buffer* volatile contents = nullptr;
  fz_buffer* volatile written = nullptr;
  fz_output* volatile output = nullptr;
  volatile bool failed = false;
  fz_rect media{}, omedia{};
  QByteArray ops;
  fz_try(ctx) {
    out = pdf_create_document(ctx);
    src = pdf_open_document(ctx, source.constData());
    // The index counts from 0 but the message from 1: index 3 in a three-page file reports page 4.
    if (page.pageIndex < 0 || page.pageIndex >= pdf_count_pages(ctx, src))
      fz_throw(ctx, FZ_ERROR_GENERIC, "no page %d", page.pageIndex + 1);
    pageForm = pageAsForm(ctx, out, src, page.pageIndex, &media);
    if (!overlay.isEmpty()) {
      // The stream reads straight from `overlay` without copying, so those bytes must outlive
      // `odoc` and `ostream`.
      ostream = fz_open_memory(ctx, reinterpret_cast<const unsigned char*>(overlay.constData()),
                               size_t(overlay.size()));
      odoc = pdf_open_document_with_stream(ctx, ostream);
      if (pdf_count_pages(ctx, odoc) < 1) fz_throw(ctx, FZ_ERROR_GENERIC, "overlay without a page");
      overForm = pageAsForm(ctx, out, odoc, 0, &omedia);
    }
    res = pdf_new_dict(ctx, out, 1);
    pdf_obj* xobjects = pdf_dict_put_dict(ctx, res, PDF_NAME(XObject), 2);
    // The names Pg and Ov must match the Do operators composed below.
    pdf_dict_puts(ctx, xobjects, "Pg", pageForm);
    if (overForm) pdf_dict_puts(ctx, xobjects, "Ov", overForm);
  }
  fz_catch(ctx) {
    failed = true;
    result.error = engine::caught(ctx);
  }
  // Composed between the two fz_try blocks because a longjmp must not skip the destructors of Qt
  // temporaries.
  if (!failed) {
    // The page's user space (y up) -> the frame (y down) -> output -> PDF.
    const double mh = std::abs(double(media.y1 - media.y0));
    const QTransform userToFrame(1, 0, 0, -1, 0, mh);
    // The leftmost transform applies first. With mh 800, a frameToOutput scale of 0.5 and h 400,
    // user point (10, 20) becomes (10, 780), then (5, 390), then (5, 10). The q/Q pair keeps this
    // matrix from affecting the overlay.
    ops = "q " + matrixText(userToFrame * page.frameToOutput * outToPdf) + " cm /Pg Do Q\n";
    if (overForm) {
      const double ow = double(omedia.x1 - omedia.x0), oh = double(omedia.y1 - omedia.y0);
      if (ow > 0 && oh > 0) {
        // Moves the box corner to the origin, then scales each axis separately, so proportions may
        // change. A 200 by 100 overlay on a 400 by 300 page scales by 2 and 3. No flip is needed,
        // as both sides have y up.
        const QTransform stretch = QTransform::fromTranslate(-omedia.x0, -omedia.y0) *
                                   QTransform::fromScale(w / ow, h / oh);
        ops += "q " + matrixText(stretch) + " cm /Ov Do Q\n";
      }
    }
    fz_try(ctx) {
      contents = fz_new_buffer(ctx, size_t(ops.size()) + 1);
      fz_append_data(ctx, contents, ops.constData(), size_t(ops.size()));
      newPage = pdf_add_page(ctx, out, fz_make_rect(0, 0, float(w), float(h)), 0, res, contents);
      // Adding the page only creates its object; this puts it in the page tree, where -1 means at
      // the end.
      pdf_insert_page(ctx, out, -1, newPage);
      written = fz_new_buffer(ctx, 1 << 16);
      output = fz_new_output_with_buffer(ctx, written);
      pdf_write_options opts = pdf_default_write_options;
      opts.do_compress = 1;
      opts.do_compress_images = 1;
      opts.do_compress_fonts = 1;
      pdf_write_document(ctx, out, output, &opts);
      // Closing flushes what is still pending, so it must come before the buffer is read.
      fz_close_output(ctx, output);
    }
    fz_catch(ctx) {
      failed = true;
      result.error = engine::caught(ctx);
    }
  }
  if (!failed && written) {
    unsigned char* data = nullptr;
    const size_t len = fz_buffer_storage(ctx, written, &data);
    // Deep copy, since `data` belongs to `written`, which is dropped next.
    result.bytes = QByteArray(reinterpret_cast<const char*>(data), qsizetype(len));
  }
  // Reached on success and failure alike; the drop calls accept null. Objects go before the
  // documents they belong to, and `odoc` before the stream it reads from.
  fz_try(ctx) {
    fz_drop_output(ctx, output);
    fz_drop_buffer(ctx, written);
    fz_drop_buffer(ctx, contents);
    pdf_drop_obj(ctx, newPage);
    pdf_drop_obj(ctx, res);
    pdf_drop_obj(ctx, overForm);
    pdf_drop_obj(ctx, pageForm);
    pdf_drop_document(ctx, odoc);
    fz_drop_stream(ctx, ostream);
    pdf_drop_document(ctx, src);
    pdf_drop_document(ctx, out);
  }
  fz_catch(ctx) {}
  if (failed) return fail(result.error.isEmpty() ? QStringLiteral("snapshot failed") : result.error);
  if (result.bytes.isEmpty()) return fail(QStringLiteral("empty snapshot"));
  return result;
}

// On success `error` is left untouched. A short write counts as failure, and without a commit
// QSaveFile discards its temporary file, leaving an existing `outPath` as it was.
bool writeSnapshot(const SnapshotPage& page, const QString& outPath, QString* error) {
  const Snapshot s = makeSnapshot(page);
  QString message = s.error;
  if (s.ok()) {
    QSaveFile f(outPath);
    if (f.open(QIODevice::WriteOnly) && f.write(s.bytes) == s.bytes.size() && f.commit()) return true;
    message = QStringLiteral("cannot write %1").arg(outPath);
  }
  if (error) *error = message;
  return false;
}

}  // namespace pdf
