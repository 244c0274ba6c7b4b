#include "core/ServerName.h"

#include <QHostAddress>
#include <QRegularExpression>

namespace {

QString LowerAscii(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

bool ValidPort(const QString& digits)
{
    if (digits.isEmpty() || digits.size() > 5)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int port = digits.toInt();
    return port >= 1 && port <= 65535;
}

bool ValidHostName(const QString& host)
{
    // Labels of 1..63 characters, no hyphen at either end, at most 253 characters in all. A
    // name of digits and dots alone must be a real IPv4 literal, so "1.2.3.999" is refused
    // rather than sent to a resolver that reads it another way.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(
        QStringLiteral("[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)*")));
    if (host.isEmpty() || host.size() > 253 || !rule.match(host).hasMatch())
        return false;
    static const QRegularExpression numeric(QRegularExpression::anchoredPattern(QStringLiteral("[0-9.]+")));
    if (numeric.match(host).hasMatch()) {
        QHostAddress address;
        return address.setAddress(host) && address.protocol() == QAbstractSocket::IPv4Protocol
               && address.toString() == host;
    }
    return true;
}

}  // namespace

namespace ServerName {

bool Valid(const QString& text)
{
    const QString s = LowerAscii(text);
    if (s.isEmpty() || s.size() > 300)
        return false;
    if (s.startsWith(QLatin1Char('['))) {
        const int close = s.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        const QString literal = s.mid(1, close - 1);
        // Zone ids ("%eth0") have no meaning to a remote publisher and carry a percent sign.
        if (literal.contains(QLatin1Char('%')))
            return false;
        QHostAddress address;
        if (!address.setAddress(literal) || address.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
        const QString rest = s.mid(close + 1);
        return rest.isEmpty() || (rest.startsWith(QLatin1Char(':')) && ValidPort(rest.mid(1)));
    }
    const int colon = s.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return ValidHostName(s);
    return ValidHostName(s.left(colon)) && ValidPort(s.mid(colon + 1));
}

QString Normal(const QString& text)
{
    return Valid(text) ? LowerAscii(text) : QString();
}

bool ValidPublisher(const QString& text)
{
    if (text.size() != 24)
        return false;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

}  // namespace ServerName
