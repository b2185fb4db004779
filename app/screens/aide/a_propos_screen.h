#pragma once
// The about page of the help module: the product, its running version and release date, and the
// update check on request. A check under way when the page goes away is dropped with it.

#include <QString>
#include <QWidget>

class Bandeau;
class Indicateur;
class Libelle;
class QPushButton;
class VerificationVersion;

class AProposScreen : public QWidget {
    Q_OBJECT
public:
    enum class EtatVerif { inactif, enCours, ajour, disponible, erreur };
    static inline const QString kMessageEchec =
        QStringLiteral("Vérification impossible — contrôlez votre connexion internet.");

    // `delaiMs`: the whole deadline of the check (tests shorten it).
    explicit AProposScreen(const QString& cle = {}, QWidget* parent = nullptr, int delaiMs = 6000);
    ~AProposScreen() override;

    EtatVerif etat() const { return etat_; }
    QString versionTexte() const { return version_; }
    QString versionPubliee() const { return publiee_; }
    QPushButton* boutonVerifier() const { return verifier_; }
    QPushButton* boutonTelecharger() const { return telecharger_; }
    bool anneauVisible() const;
    // The strip shown ("" when none) and the refusal line of an unsafe download address.
    QString texteBandeau() const;
    QString texteRefus() const;

    void _verifier();
    static bool _versionPlusRecente(const QString& publiee, const QString& courante);

Q_SIGNALS:
    // After each check has put its outcome on the page (tests).
    void verificationTerminee();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void lireVersion();
    void afficher();
    void telecharger();

    VerificationVersion* verification_;
    QString version_ = QStringLiteral("…");
    EtatVerif etat_ = EtatVerif::inactif;
    QString publiee_;
    QString url_;
    QString erreur_;

    Libelle* versionLabel_;
    QPushButton* verifier_;
    QWidget* attente_;
    Indicateur* anneau_;
    QWidget* resultat_;
    Bandeau* bandeau_;
    QPushButton* telecharger_;
    Libelle* refus_;
};
