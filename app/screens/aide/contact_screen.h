#pragma once
// The contact page of the help module: the vendor's four support channels (messaging, e-mail, call,
// web site), each opened in the outside application that handles it. The values are installation
// settings of the deployment.

#include <QString>
#include <QWidget>

struct EntreeContact {
    QString libelle;   // "WhatsApp"
    QString valeur;    // what the entry shows
    QString legende;   // "Messagerie instantanée"
    QString lien;      // what is opened; empty when the setting is missing or unusable
    QString nomEchec;  // the name in "Impossible d'ouvrir …"
};

// The four entries from the installation settings, in their fixed order.
QList<EntreeContact> entreesContact();

class ContactScreen : public QWidget {
    Q_OBJECT
public:
    explicit ContactScreen(const QString& cle = {}, QWidget* parent = nullptr);
    // Opens the entry at `index` as a tap does; false (and the failure bar) when nothing opened it.
    bool activer(int index);
    QWidget* entree(int index) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QList<EntreeContact> entrees_;
    QList<QWidget*> panneaux_;
};
