#pragma once
// Addresses of the company's pages (help, start/stop, symbol forms) with the
// query that tells them who asks and about which drawing.
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace webaddress {

using Query = QList<QPair<QString, QString>>;

// The base address with the parameters appended in their order, each value
// percent-encoded as a query component (an "&", "=", "#" or "+" inside a
// value stays inside it); joined with "&" when the base has a query already.
QUrl withQuery(const QString& base, const Query& query);

// Pages and forms may only be fetched over http or https.
bool isWebAddress(const QUrl& url);

// The open drawing as pages know it: the start drawing's file name, else
// its path below the user's drawing folder (with its extension). A drawing
// from outside that folder is named by its file name alone.
QString drawingPathForQuery();

// "?companyid=&username=&drawingpath=" of the logged-in user.
Query userQuery();

}  // namespace webaddress
