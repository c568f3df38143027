#include "db/server/LongWork.h"

namespace {

thread_local LongWork* innermost = nullptr;

} // namespace

LongWork::LongWork(int boundMs) : boundMs_(boundMs), outer_(innermost)
{
    // Work inside other work ends within the outer bound too.
    if (outer_ && outer_->boundMs_ > 0 && (boundMs_ <= 0 || outer_->boundMs_ < boundMs_))
        boundMs_ = outer_->boundMs_;
    innermost = this;
}

LongWork::~LongWork()
{
    innermost = outer_;
}

int LongWork::currentBoundMs()
{
    return innermost ? innermost->boundMs_ : 0;
}
