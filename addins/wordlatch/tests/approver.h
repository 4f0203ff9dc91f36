// For the office tests: says yes to what installing an extension asks ("about to be
// installed", the licence), as "unopkg add --suppress-license" does.
#pragma once

#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/task/XInteractionRequest.hpp>
#include <com/sun/star/ucb/XCommandEnvironment.hpp>
#include <com/sun/star/ucb/XProgressHandler.hpp>
#include <cppuhelper/implbase2.hxx>

namespace dorvane::wordlatch::testing {

class Approver : public cppu::WeakImplHelper2<css::ucb::XCommandEnvironment, css::task::XInteractionHandler> {
 public:
  css::uno::Reference<css::task::XInteractionHandler> SAL_CALL getInteractionHandler() override { return this; }
  css::uno::Reference<css::ucb::XProgressHandler> SAL_CALL getProgressHandler() override { return {}; }
  void SAL_CALL handle(const css::uno::Reference<css::task::XInteractionRequest>& request) override {
    const auto continuations = request->getContinuations();
    for (sal_Int32 i = 0; i < continuations.getLength(); ++i) {
      css::uno::Reference<css::task::XInteractionApprove> approve(continuations[i], css::uno::UNO_QUERY);
      if (approve.is()) {
        approve->select();
        return;
      }
    }
  }
};

}  // namespace dorvane::wordlatch::testing
