/*
 * Gives LoadText and LoadLines empty bodies, so a screen overrides just the one it needs.
 */
#include "exercise/TextLoadTarget.h"

TextLoadTarget::~TextLoadTarget() = default;

void TextLoadTarget::LoadText(const QString&) {}

void TextLoadTarget::LoadLines(const QStringList&) {}

QStringList TextLoadTarget::ControlTextHeadings()
{
    return {QStringLiteral("Texto"), QStringLiteral("Pulsaciones"), QStringLiteral("Errores")};
}
