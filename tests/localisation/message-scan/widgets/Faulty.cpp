// Read by scripts/check-messages only (never compiled): each box here is one it must refuse.
void literalText()
{
    MsgBox(QStringLiteral("No se ha podido guardar"), vbCritical, windowTitle());
}

void libraryText(const DatabaseError& error)
{
    MsgBox(error.Description(), 48, windowTitle());
}

void helperOfThisFile(const QString& what, const QString& detail)
{
    MsgBox(what + detail, vbCritical, windowTitle());
}

void throughTheHelper(QFile& file)
{
    helperOfThisFile(QStringLiteral("No se ha podido escribir"), QString());
    helperOfThisFile(MsgText(Msg::ReportNotPrinted), file.errorString());
}
