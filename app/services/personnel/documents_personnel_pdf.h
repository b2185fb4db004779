#pragma once
// The personnel documents: the payslip, the salary advance, the advance repayment and the sanction,
// each as a one-page A4/A5 document and as a roll ticket (58 or 80 mm) on the frame of
// document_personnel_pdf.h. They write nothing and keep nothing between calls; each throws
// ErreurMetier when the PDF cannot be written.

#include "models/documents_personnel.h"
#include "services/personnel/document_personnel_pdf.h"

#include <QByteArray>
#include <QString>

namespace bulletin_paie_pdf {
// "Mars 2025" for "2025-03" (and "2025-3"); any other text as it is.
QString _periodeAffichage(const QString& periode);
// "Mobile Money", "Carte", else "Espèces".
QString _modeLabel(const QString& mode);
QByteArray genererBulletinPaiePdf(const BulletinPaieData& b);
inline QString titreApercu(qint64 n) { return QStringLiteral("Aperçu — Bulletin de paie N° %1").arg(n); }
inline QString nomFichier(qint64 n) { return QStringLiteral("Bulletin_Paie_%1.pdf").arg(n); }
}  // namespace bulletin_paie_pdf

namespace bulletin_paie_ticket_pdf {
inline constexpr double kHauteur = 620;
QByteArray genererBulletinPaieTicketPdf(const BulletinPaieData& b, const QString& formatPapier, const QString& pied,
                                        const QString& police, double margeHautMm, double margeMm, double taille);
inline QString titreApercu(qint64 n) { return QStringLiteral("Ticket — Bulletin de paie N° %1").arg(n); }
inline QString nomTravail(qint64 n) { return QStringLiteral("Bulletin_Paie_%1").arg(n); }
}  // namespace bulletin_paie_ticket_pdf

namespace avance_salaire_pdf {
// "Espèces (caisse)" for "caisse"; any other type as it is.
QString _typeLabel(const QString& type);
QByteArray genererAvanceSalairePdf(const AvanceSalairePdfData& a);
inline QString titreApercu(qint64 n) { return QStringLiteral("Aperçu — Avance sur salaire N° %1").arg(n); }
inline QString nomFichier(qint64 n) { return QStringLiteral("Avance_Salaire_%1.pdf").arg(n); }
}  // namespace avance_salaire_pdf

namespace avance_salaire_ticket_pdf {
inline constexpr double kHauteur = 500;
QByteArray genererAvanceSalaireTicketPdf(const AvanceSalairePdfData& a, const QString& formatPapier,
                                         const QString& pied, const QString& police, double margeHautMm, double margeMm,
                                         double taille);
inline QString titreApercu(qint64 n) { return QStringLiteral("Ticket — Avance sur salaire N° %1").arg(n); }
inline QString nomTravail(qint64 n) { return QStringLiteral("Avance_Salaire_%1").arg(n); }
}  // namespace avance_salaire_ticket_pdf

namespace remboursement_avance_pdf {
QByteArray genererRemboursementAvancePdf(const RemboursementAvancePdfData& r);
inline QString titreApercu(qint64 n) { return QStringLiteral("Aperçu — Remboursement avance N° %1").arg(n); }
inline QString nomFichier(qint64 n) { return QStringLiteral("Remboursement_Avance_%1.pdf").arg(n); }
}  // namespace remboursement_avance_pdf

namespace remboursement_avance_ticket_pdf {
inline constexpr double kHauteur = 460;
QByteArray genererRemboursementAvanceTicketPdf(const RemboursementAvancePdfData& r, const QString& formatPapier,
                                               const QString& pied, const QString& police, double margeHautMm,
                                               double margeMm, double taille);
inline QString titreApercu(qint64 n) { return QStringLiteral("Ticket — Remboursement avance N° %1").arg(n); }
inline QString nomTravail(qint64 n) { return QStringLiteral("Remboursement_Avance_%1").arg(n); }
}  // namespace remboursement_avance_ticket_pdf

namespace sanction_pdf {
QByteArray genererSanctionPdf(const SanctionPdfData& s);
inline QString titreApercu(qint64 n) { return QStringLiteral("Aperçu — Sanction N° %1").arg(n); }
inline QString nomFichier(qint64 n) { return QStringLiteral("Sanction_%1.pdf").arg(n); }
}  // namespace sanction_pdf

namespace sanction_ticket_pdf {
inline constexpr double kHauteur = 460;
QByteArray genererSanctionTicketPdf(const SanctionPdfData& s, const QString& formatPapier, const QString& pied,
                                    const QString& police, double margeHautMm, double margeMm, double taille);
inline QString titreApercu(qint64 n) { return QStringLiteral("Ticket — Sanction N° %1").arg(n); }
inline QString nomTravail(qint64 n) { return QStringLiteral("Sanction_%1").arg(n); }
}  // namespace sanction_ticket_pdf
