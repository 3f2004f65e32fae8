#include "PdfSnapshot.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include "detail/PdfEngine.h"

namespace pdf {

bool writeSnapshot(const SnapshotPage& page, const QString& outPath, QString* error) {
  auto fail = [error](const QString& m) {
    if (error) *error = m;
    return false;
  };
  if (page.size.isEmpty()) return fail(QStringLiteral("empty output page"));
  if (!QFile::exists(page.sourcePath)) return fail(QStringLiteral("no file at %1").arg(page.sourcePath));
  if (!page.overlayPath.isEmpty() && !QFile::exists(page.overlayPath))
    return fail(QStringLiteral("no file at %1").arg(page.overlayPath));
  fz_context* ctx = engine::context();
  if (!ctx) return fail(QStringLiteral("no MuPDF context"));

  // Written beside the target first, so a failure leaves no half file.
  QString partPath;
  {
    QTemporaryFile part(QFileInfo(outPath).absolutePath() + "/.snapshot-XXXXXX.pdf");
    part.setAutoRemove(false);
    if (!part.open()) return fail(QStringLiteral("cannot write beside %1").arg(outPath));
    partPath = part.fileName();
  }
  const QByteArray source = QFile::encodeName(page.sourcePath);
  const QByteArray overlay = QFile::encodeName(page.overlayPath);
  const QByteArray part = QFile::encodeName(partPath);
  const QTransform& t = page.frameToOutput;
  const fz_matrix frameToOut = fz_make_matrix(float(t.m11()), float(t.m12()), float(t.m21()), float(t.m22()),
                                              float(t.dx()), float(t.dy()));
  const float w = float(page.size.width()), h = float(page.size.height());

  pdf_document* volatile doc = nullptr;
  pdf_page* volatile src = nullptr;
  fz_document* volatile odoc = nullptr;
  fz_page* volatile opage = nullptr;
  fz_document_writer* volatile writer = nullptr;
  volatile bool failed = false;
  QString message;
  fz_try(ctx) {
    doc = pdf_open_document(ctx, source.constData());
    src = pdf_load_page(ctx, doc, page.pageIndex);
    fz_rect media = fz_make_rect(0, 0, 612, 792);
    pdf_obj* box = pdf_dict_get_inheritable(ctx, src->obj, PDF_NAME(MediaBox));
    if (pdf_is_array(ctx, box) && !fz_is_empty_rect(pdf_to_rect(ctx, box))) media = pdf_to_rect(ctx, box);
    fz_matrix pageCtm;
    pdf_page_transform(ctx, src, nullptr, &pageCtm);
    const float mh = fz_abs(media.y1 - media.y0);
    // MuPDF's page space -> user space -> frame -> output.
    fz_matrix ctm = fz_concat(fz_invert_matrix(pageCtm), fz_make_matrix(1, 0, 0, -1, 0, mh));
    ctm = fz_concat(ctm, frameToOut);

    writer = fz_new_document_writer(ctx, part.constData(), "pdf", "compress");
    fz_device* dev = fz_begin_page(ctx, writer, fz_make_rect(0, 0, w, h));
    fz_run_page(ctx, &src->super, dev, ctm, nullptr);
    if (!overlay.isEmpty()) {
      odoc = fz_open_document(ctx, overlay.constData());
      opage = fz_load_page(ctx, odoc, 0);
      const fz_rect ob = fz_bound_page(ctx, opage);
      const float ow = ob.x1 - ob.x0, oh = ob.y1 - ob.y0;
      if (ow > 0 && oh > 0) {
        fz_matrix octm = fz_concat(fz_translate(-ob.x0, -ob.y0), fz_scale(w / ow, h / oh));
        fz_run_page(ctx, opage, dev, octm, nullptr);
      }
    }
    fz_end_page(ctx, writer);
    fz_close_document_writer(ctx, writer);
  }
  fz_always(ctx) {
    fz_drop_document_writer(ctx, writer);
    fz_drop_page(ctx, opage);
    fz_drop_document(ctx, odoc);
    if (src) fz_drop_page(ctx, &src->super);
    pdf_drop_document(ctx, doc);
  }
  fz_catch(ctx) {
    failed = true;
    message = engine::caught(ctx);
  }
  if (failed) {
    QFile::remove(partPath);
    return fail(message);
  }
  QFile::remove(outPath);
  if (!QFile::rename(partPath, outPath)) {
    QFile::remove(partPath);
    return fail(QStringLiteral("cannot write %1").arg(outPath));
  }
  return true;
}

}  // namespace pdf
