#pragma once
// The pairing page of the settings: the access requests waiting for a decision (each opens the
// decision dialog), the address under which new posts reach this server with its QR code, the requests
// already decided or expired, and one-time pairing codes for posts of an older version. It refreshes
// every 10 seconds while shown.

#include "screens/shared/demandes_acces_veilleur.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class Horloge;
class Indicateur;
class QLabel;
class QPushButton;
class QTimer;
class QVBoxLayout;

struct ContexteJumelage {
    ContexteDecision decision{};
    // The configured server address → the address shown; default: this computer's interfaces.
    std::function<QString(const QString& configuree)> resoudreAdresse{};
    int intervalleMs = 10000;
    const Horloge& horloge;  // the time a new code's expiry counts from

    // Over the application's database, session and clock.
    static ContexteJumelage application(DatabaseService* db, const SessionUtilisateur* session, const Horloge& horloge);
};

class JumelageTab : public QWidget {
    Q_OBJECT
public:
    explicit JumelageTab(ContexteJumelage ctx, QWidget* parent = nullptr);

    void charger();
    void genererEtAfficher();
    void examiner(const DemandeAcces& d);

    bool chargement() const { return chargement_; }
    QString erreurChargement() const { return erreurChargement_.value_or(QString()); }
    const QList<DemandeAcces>& enAttente() const { return enAttente_; }
    const QList<DemandeAcces>& historique() const { return historique_; }
    std::optional<QString> adresse() const { return adresse_; }
    bool generation() const { return generation_; }
    QString erreurCode() const { return erreurCode_.value_or(QString()); }
    bool rafraichissementActif() const;
    // Loads that ended (tests).
    int chargementsFinis() const { return chargementsFinis_; }

    // "ABCD 2345"
    static QString formaterCode(const QString& code);
    static QString payloadServeur(const QString& adresse);
    static QString payloadCode(const QString& adresse, const QString& code);

Q_SIGNALS:
    void charge();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void ouvrir();
    void afficherDialogCode(const QString& code, const QString& adresse);
    void majEnAttente();
    void majAdresse();
    void majHistorique();
    void majAncienneMethode();

    ContexteJumelage ctx_;
    bool demarre_ = false;
    bool generation_ = false;
    std::optional<QString> erreurCode_;
    QList<DemandeAcces> enAttente_;
    QList<DemandeAcces> historique_;
    bool chargement_ = true;
    std::optional<QString> erreurChargement_;
    std::optional<QString> adresse_;
    QTimer* timer_;
    int chargementsFinis_ = 0;

    QVBoxLayout* corpsEnAttente_ = nullptr;
    QVBoxLayout* corpsAdresse_ = nullptr;
    QVBoxLayout* corpsHistorique_ = nullptr;
    QPushButton* boutonCode_ = nullptr;
    Indicateur* spinCode_ = nullptr;
    QLabel* erreurCodeLabel_ = nullptr;
};

class JumelageScreen : public QWidget {
    Q_OBJECT
public:
    JumelageScreen(const QString& cle, ContexteJumelage ctx, QWidget* parent = nullptr);
    JumelageTab* tab() const { return tab_; }

private:
    JumelageTab* tab_;
};
