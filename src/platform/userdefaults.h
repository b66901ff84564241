#pragma once

#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <memory>

// The user's stored settings, plus the values given on the command line for this
// launch only ("-LMBaseURL http://127.0.0.1:8080"), which win over the stored ones
// and are never written back.
class UserDefaults {
public:
    // Settings live in `fileName`, a JSON file that keeps each value's type (a flag
    // stays a flag, data stays data).
    UserDefaults(const QString &fileName, const QStringList &arguments = {});
    ~UserDefaults();

    // The file of the edition's settings in the user's configuration folder.
    static QString standardFileName(const QString &urlScheme);

    // The process's defaults, registered by main() (see sharedinstance.h).
    static UserDefaults &shared();
    static void setShared(UserDefaults *defaults);

    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    void registerDefaults(const QVariantMap &defaults);
    void sync();

    // "-Key value" pairs of an argument list, as the argument domain reads them.
    static QVariantMap argumentDomain(const QStringList &arguments);

private:
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_arguments;
    QVariantMap m_registered;
};
