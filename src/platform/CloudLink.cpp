#include "platform/CloudLink.h"

namespace cloud {
namespace {

class UnlinkedLink : public Link {
 public:
  bool handleOpenURL(const QString&) override { return false; }
  bool isLinked() const override { return false; }
  void link(QWidget*) override {}
  void unlink() override {}
};

LinkMaker& maker() {
  static LinkMaker m;
  return m;
}

std::unique_ptr<Link>& shared() {
  static std::unique_ptr<Link> l;
  return l;
}

}  // namespace

void setLinkMaker(LinkMaker m) { maker() = std::move(m); }

std::unique_ptr<Link> makeLink(const QString& appKey, const QString& appSecret) {
  if (maker()) {
    if (auto link = maker()(appKey, appSecret)) return link;
  }
  return std::make_unique<UnlinkedLink>();
}

Link* sharedLink() { return shared().get(); }
void setSharedLink(std::unique_ptr<Link> link) { shared() = std::move(link); }

}  // namespace cloud
