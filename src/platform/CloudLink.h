#pragma once
// The cloud service's account link, as the application shell sees it: made
// with the application key and secret, it takes the callback URL that
// finishes linking an account and tells whether an account is linked. The
// cloud-storage layer provides the real link through setLinkMaker; without
// it a link accepts no callback and is never linked.

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace cloud {

class Link {
 public:
  virtual ~Link() = default;
  // Whether the URL was this link's callback and was taken.
  virtual bool handleOpenURL(const QString& url) = 0;
  virtual bool isLinked() const = 0;
  // Starts linking an account from that screen; the outcome comes back as
  // the callback URL.
  virtual void link(QWidget* parent) = 0;
  // Forgets the linked account at once.
  virtual void unlink() = 0;
};

using LinkMaker = std::function<std::unique_ptr<Link>(const QString& appKey, const QString& appSecret)>;

void setLinkMaker(LinkMaker maker);
std::unique_ptr<Link> makeLink(const QString& appKey, const QString& appSecret);

// The shared link object (none until the shell sets one up).
Link* sharedLink();
void setSharedLink(std::unique_ptr<Link> link);

}  // namespace cloud
