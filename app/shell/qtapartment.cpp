#include "shell/qtapartment.h"

#include <QMetaObject>
#include <QObject>

#include <mutex>

namespace dorvane {

// The object the calls are posted to, living in the apartment's thread; forgotten under the
// lock before it goes, so no post reaches a destroyed object.
struct QtApartment::Receiver {
  std::mutex m;
  QObject* target = nullptr;
};

QtApartment::QtApartment() : receiver_(std::make_shared<Receiver>()) {
  receiver_->target = new QObject();
  std::weak_ptr<Receiver> weak = receiver_;
  scope_ = std::make_unique<valdo::com::ApartmentScope>([weak](std::function<void()> call) {
    std::shared_ptr<Receiver> r = weak.lock();
    if (!r) return;
    std::lock_guard lock(r->m);
    if (r->target) QMetaObject::invokeMethod(r->target, std::move(call), Qt::QueuedConnection);
  });
}

QtApartment::~QtApartment() {
  scope_.reset();
  QObject* target;
  {
    std::lock_guard lock(receiver_->m);
    target = receiver_->target;
    receiver_->target = nullptr;
  }
  delete target;  // drops the calls still queued for it
}

}  // namespace dorvane
