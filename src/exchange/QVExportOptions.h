#pragma once
// The export's choices, held by the transfer so that the reply handlers and
// the final upload tasks can read them.

enum QVExportDestination : int {
  EXPORT_DESTINATION_NONE = 0,
  EXPORT_DESTINATION_DROPBOX = 1,
  EXPORT_DESTINATION_SERVER = 2,
  EXPORT_DESTINATION_MAIL = 3,
};

enum QVExportContent : int {
  EXPORT_CONTENT_NONE = 0,
  EXPORT_CONTENT_PDF = 1,
  EXPORT_CONTENT_DATA = 2,
  EXPORT_CONTENT_PDF_AND_DATA = 3,
};

enum QVExportPhotosOption : int {
  EXPORT_PHOTOS_NOT_ASKED = 0,
  EXPORT_PHOTOS_NEW = 1,
  EXPORT_PHOTOS_ALL = 2,
  EXPORT_PHOTOS_NONE = 3,
};
