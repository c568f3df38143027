#include "administration/TransferOrigin.h"

namespace TransferOrigin {

namespace {

struct Known
{
    int code = 0;
    TransferFileHolder::HeldFile file;
};

std::optional<Known>& known()
{
    static std::optional<Known> session;
    return session;
}

} // namespace

std::optional<TransferFileHolder::HeldFile> Of(int code)
{
    if (!known() || known()->code != code || code < 1)
        return std::nullopt;
    return known()->file;
}

void Set(int code, const TransferFileHolder::HeldFile& file)
{
    known() = Known{code, file};
}

void Clear()
{
    known().reset();
}

} // namespace TransferOrigin
