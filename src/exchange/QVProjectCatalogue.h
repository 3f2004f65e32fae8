#pragma once
// The project catalogue on the device: "ProjectPdfs.plist" read into the
// application context's catalogue records, and the server drawings it no
// longer lists pruned.

class QVProjectCatalogue {
 public:
  static void readProjectPdfsPlist();
  static void deletePdfsAndPathsIfDoesNotExistInServer();
};
