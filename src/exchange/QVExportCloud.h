#pragma once
// What the export needs of the cloud transfer: whether an account is linked
// and its two uploads (the attachments, then the drawing's data; or the
// drawing's data alone), each ending in the final upload tasks. The
// application hands one in.

#include <vector>

class QVMailAttachmentInfo;

class QVExportCloud {
 public:
  virtual ~QVExportCloud() = default;
  virtual bool isLinked() const = 0;
  virtual void uploadAttachments(const std::vector<QVMailAttachmentInfo>& attachments) = 0;
  virtual void uploadCurrentDrawingPlist() = 0;
};
