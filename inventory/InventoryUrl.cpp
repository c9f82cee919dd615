/*
 * Reads an inventory's location from text and writes it back out. "none" means no inventory.
 * Either PostgreSQL scheme goes to a strict URL parse. Any other text is an SQLite path, given
 * with or without "sqlite:". Text() is the form stored as a queued row's target.
 */
#include "inventory/InventoryUrl.h"

#include <QUrl>

namespace {

const QLatin1String kSqliteScheme("sqlite:");
const QLatin1String kPostgresSchemes[] = {QLatin1String("postgresql://"), QLatin1String("postgres://")};

TResult<TInventoryUrl, QString> PostgresUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString shape = QStringLiteral("postgresql://USER@HOST:PORT/DATABASE");
    if (!url.isValid())
        return Failure(QStringLiteral("%1 is no URL of the shape %2").arg(text, shape));
    if (!url.password().isEmpty())
        return Failure(QStringLiteral("a password does not belong in the inventory's URL: "
                                      "give it in PGPASSWORD or ~/.pgpass"));
    if (url.hasQuery() || url.hasFragment())
        return Failure(QStringLiteral("%1: the inventory's URL takes no options (%2)").arg(text, shape));
    TInventoryUrl result;
    result.Kind = TInventoryKind::Postgresql;
    result.User = url.userName();
    result.Host = url.host();
    // A URL without a port gets 5432.
    result.Port = url.port(kPostgresDefaultPort);
    // The path "/fleet" becomes "fleet". "/a/b" keeps a slash and is refused below.
    result.Database = url.path().mid(1);
    if (result.Host.isEmpty())
        return Failure(QStringLiteral("%1 names no host (%2)").arg(text, shape));
    if (result.Database.isEmpty() || result.Database.contains(QLatin1Char('/')))
        return Failure(QStringLiteral("%1 names no database (%2)").arg(text, shape));
    return result;
}

} // namespace

QString TInventoryUrl::Text() const
{
    switch (Kind) {
    case TInventoryKind::None:
        return QString::fromLatin1(kInventoryOff);
    case TInventoryKind::Sqlite:
        return kSqliteScheme + Path;
    case TInventoryKind::Postgresql:
        break;
    }
    const QString user = User.isEmpty() ? QString() : User + QLatin1Char('@');
    return QStringLiteral("postgresql://%1%2:%3/%4").arg(user, Host).arg(Port).arg(Database);
}

TResult<TInventoryUrl, QString> ParseInventoryUrl(const QString& text)
{
    TInventoryUrl url;
    if (text == QLatin1String(kInventoryOff))
        return url;
    for (const QLatin1String scheme : kPostgresSchemes)
        if (text.startsWith(scheme))
            return PostgresUrl(text);
    url.Kind = TInventoryKind::Sqlite;
    // A bare "sqlite:" leaves an empty path, which is refused.
    url.Path = text.startsWith(kSqliteScheme) ? text.mid(kSqliteScheme.size()) : text;
    if (url.Path.isEmpty())
        return Failure(QStringLiteral("the inventory needs a file name (sqlite:PATH), a PostgreSQL URL or none"));
    return url;
}
