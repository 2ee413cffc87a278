// Send changes: AllSequence::runChanges and its summary (declared with Send all in get_all.h).

#include <optional>

#include "core/base/front.h"
#include "core/history/image_decode.h"
#include "core/history/panel_knowledge.h"
#include "core/link/exchange.h"
#include "core/programming/area.h"
#include "core/transfer/get_all.h"
#include "core/transfer/transfer_runner.h"

namespace delvo {

namespace {

QString readBackText()
{
    return QStringLiteral("Έλεγχος με ανάγνωση όσων στάλθηκαν...");
}

QString readFirstText()
{
    return QStringLiteral("Ανάγνωση όσων δεν είναι γνωστά από τον πίνακα...");
}

// The area name and the part of a transfer's name.
QPair<QString, QString> splitName(const QString &what)
{
    // Splits a label at its first slash into area and part: "a/b/c" gives ("a", "b/c"), and a
    // label with no slash gives an empty part.
    return {what.section(QLatin1Char('/'), 0, 0), what.section(QLatin1Char('/'), 1)};
}

}  // namespace

// The request is copied so the direction can be forced to Send. Parts are planned, the unknown
// ones are read, and each part's pieces are compared with what the panel holds. Only the parts
// with a differing piece are sent, and exactly what was written is then read back. Every return
// after the Ending guard ends the sequence through its destructor.
ChangesOutcome AllSequence::runChanges(const AllRequest &asked, const ChangesCalls &calls)
{
    AllRequest request = asked;
    request.direction = AllDirection::Send;
    ChangesOutcome result;
    QList<AllSkip> skipped;
    // The skipped list is copied into the result before the customer check, so a refused outcome
    // still reports what planning left out.
    const QList<Planned> planned = plan(request, &skipped);
    m_sent.clear();
    m_written.clear();
    result.sending.skipped = skipped;
    // A negative customer id bypasses the ownership check entirely.
    if (request.customerId >= 0 && !LinkServesCustomer(m_link, request.customerId)) {
        result.sending.refused = true;
        return result;
    }
    // One command throughout: a cancel while reading first also ends the sending.
    LinkCommand command(m_link);
    // The destructor calls end() on every return path below, including the early returns after a
    // cancelled read.
    struct Ending {
        AllSequence &sequence;
        ~Ending() { sequence.end(); }
    } ending{*this};
    // The recorder also collects pieces moved while reading first. The send step counts only those
    // recorded after piecesBefore.
    BlockRecorder recorder(m_link);

    // The bar moves only through the steps that run, evenly.
    QList<AllStep> steps;
    // Copies each planned step into steps with an even share of the bar, then points the list's
    // step at that copy. For four lists the percents are 0, 25, 50 and 75. The pointers rely on
    // steps never reallocating.
    const auto spread = [&steps](QList<Planned> list) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            AllStep step = *list.at(i).step;
            step.percent = int(100 * i / list.size());
            steps.append(step);
            list[i].step = &steps.last();
        }
        return list;
    };
    // The full transfer name of every part in the list, in plan order.
    const auto allParts = [](const QList<Planned> &list) {
        QStringList whats;
        for (const Planned &p : list)
            for (const QString &part : p.parts)
                whats.append(TransferName(p.area->name, part));
        return whats;
    };

    // 1. What is not known in this connection is read first.
    QList<Planned> toRead;
    // Keeps only the parts this connection has no image of. An area whose parts are all known is
    // dropped from toRead.
    for (const Planned &p : planned) {
        Planned unknown = p;
        unknown.parts.clear();
        for (const QString &part : p.parts)
            if (!PanelKnowledge::known(m_link, p.area->name, part))
                unknown.parts.append(part);
        if (!unknown.parts.isEmpty())
            toRead.append(unknown);
    }
    steps.reserve(planned.size() * 2);  // both spreads fit: the steps' pointers stay valid
    if (!toRead.isEmpty()) {
        result.readFirst = allParts(toRead);
        if (calls.aboutToRead)
            calls.aboutToRead(result.readFirst);
        // The label is set before each part so the recorder attributes its pieces. Without a
        // readFirst callback, every part fails.
        result.reading = walk(spread(toRead), AllDirection::Get, [&](const AreaDescription &area, const QString &part) {
            recorder.label = TransferName(area.name, part);
            return calls.readFirst && calls.readFirst(area, part);
        });
        // Nothing has been sent yet, so every planned part is reported as not run.
        if (result.reading.cancelled || result.reading.halted) {
            result.sending.cancelled = result.reading.cancelled;
            result.sending.halted = result.reading.halted;
            result.sending.linkLost = result.reading.linkLost;
            result.sending.notRun = allParts(planned);
            return result;
        }
    }

    // 2. What each part's Send would write, against what the panel holds. A piece the panel was
    // never seen to hold whole (a Send that writes more than its Get reads) is read first, alone.
    struct Wanted {
        std::optional<QList<BlockRecorder::Piece>> pieces;  // nullopt: the whole Send, as it is
        // Filled by the second pass below with the pieces whose panel bytes differ.
        QList<BlockRecorder::Piece> differing;
    };
    QMap<QString, Wanted> wanted;
    QList<BlockRecorder::Piece> unseen;
    for (const Planned &p : planned) {
        for (const QString &part : p.parts) {
            const QString what = TransferName(p.area->name, part);
            // A part whose read failed has no image and is neither compared nor sent.
            const std::optional<PanelImage> held = PanelKnowledge::known(m_link, p.area->name, part);
            if (!held)
                continue;  // its reading failed, and says so
            // The count includes parts whose rows then fail to load; the summary reports it as
            // compared.
            ++result.compared;
            const std::optional<TableSet> rows = calls.rowsToSend ? calls.rowsToSend(*p.area) : std::nullopt;
            if (!rows) {
                result.sending.failed.append(what);
                result.sending.reasons.insert(what, QStringLiteral("οι εγγραφές του πελάτη δεν διαβάστηκαν"));
                continue;
            }
            // A piece the image has no bytes for at its range goes to unseen. These pieces are
            // read before comparing, so an uncovered range is not mistaken for a difference.
            Wanted w{SendPieces(*p.area, part, m_link.panel, *held, *rows), {}};
            if (w.pieces)
                for (const BlockRecorder::Piece &piece : *w.pieces)
                    if (!held->bytesAt(piece.start, int(piece.bytes.size())))
                        unseen.append({piece.start, piece.bytes, what});
            wanted.insert(what, w);
        }
    }
    // Labels are de-duplicated, because one part may have several unseen pieces. Reading them
    // notes the bytes into the panel knowledge, which the second pass looks up again.
    if (!unseen.isEmpty()) {
        QStringList whats;
        for (const BlockRecorder::Piece &piece : std::as_const(unseen))
            if (!whats.contains(piece.label))
                whats.append(piece.label);
        if (calls.aboutToRead)
            calls.aboutToRead(whats);
        result.readFirst += whats;
        const VerifyOutcome seen = readBackPieces(unseen, readFirstText());
        result.reading.done += seen.reading.done;
        for (const QString &what : seen.reading.failed) {
            result.reading.failed.append(what);
            result.reading.reasons.insert(what, failureReason(0, false));
        }
        // Whether the link was lost is taken from the connection state at this point.
        if (seen.reading.cancelled) {
            result.sending.cancelled = true;
            result.sending.linkLost = !m_link.LinkConnected;
            result.sending.notRun = allParts(planned);
            return result;
        }
    }
    // The image is fetched again because the unseen read may have added bytes. A piece differs
    // when there is still no image or its bytes don't match. A part whose Send has no pieces is
    // always sent whole.
    QList<Planned> toSend;
    for (const Planned &p : planned) {
        Planned differing = p;
        differing.parts.clear();
        for (const QString &part : p.parts) {
            const QString what = TransferName(p.area->name, part);
            if (!wanted.contains(what))
                continue;
            Wanted &w = wanted[what];
            const std::optional<PanelImage> held = PanelKnowledge::known(m_link, p.area->name, part);
            if (w.pieces) {
                for (const BlockRecorder::Piece &piece : *w.pieces)
                    if (!held || held->bytesAt(piece.start, int(piece.bytes.size())) != piece.bytes)
                        w.differing.append(piece);
                if (w.differing.isEmpty())
                    continue;
                // For example, if 2 of 5 pieces differ, the part is marked partly and the summary
                // shows its block count.
                if (w.differing.size() < w.pieces->size())
                    result.partly.append(what);
            }
            differing.parts.append(part);
        }
        if (!differing.parts.isEmpty())
            toSend.append(differing);
    }

    // 3. Only those are written.
    const QStringList failedBefore = result.sending.failed;
    const QMap<QString, QString> reasonsBefore = result.sending.reasons;
    const qsizetype piecesBefore = recorder.pieces.size();
    // The filter is built from the starts of the differing pieces and stays in scope only while
    // this part's transfer runs. Without a transfer callback, the part fails.
    result.sending = walk(spread(toSend), AllDirection::Send, [&](const AreaDescription &area, const QString &part) {
        const QString what = TransferName(area.name, part);
        recorder.label = what;
        const Wanted &w = wanted[what];
        std::optional<WriteFilter> filter;
        if (w.pieces) {
            QList<PanelPlace> starts;
            for (const BlockRecorder::Piece &piece : w.differing)
                starts.append(piece.start);
            filter.emplace(m_link, starts);
        }
        return transfer && transfer(area, part);
    });
    // Step-2 failures are listed first. For a label present in both maps, the reason from step 2
    // overwrites the send's reason.
    result.sending.skipped = skipped;
    result.sending.failed = failedBefore + result.sending.failed;
    for (auto it = reasonsBefore.cbegin(); it != reasonsBefore.cend(); ++it)
        result.sending.reasons.insert(it.key(), it.value());
    // Only pieces recorded during the send walk count as written.
    QList<BlockRecorder::Piece> written = recorder.pieces.mid(piecesBefore);
    for (const BlockRecorder::Piece &piece : std::as_const(written)) {
        if (!result.sent.contains(piece.label))
            result.sent.append(piece.label);
        // Blocks are summed per label across all of its written pieces.
        result.blocks[piece.label] += piece.blocks();
    }
    // A Send that failed part way may have written a piece its panel never acknowledged: the
    // read-back finds out what the panel holds there.
    for (const QString &what : std::as_const(result.sending.failed)) {
        // Only a Send the link broke off; one declined or refused before it began wrote nothing.
        if (result.sending.reasons.value(what) != PanelLink::failureText())
            continue;
        // Each differing piece with no recorded write at the same start is added with the bytes it
        // should hold. Parts sent whole have no differing pieces, so nothing is added for them.
        for (const BlockRecorder::Piece &piece : wanted.value(what).differing) {
            const bool confirmed = std::any_of(written.cbegin(), written.cend(), [&piece](const BlockRecorder::Piece &w) {
                return w.start == piece.start;
            });
            if (!confirmed)
                written.append({piece.start, piece.bytes, what});
        }
    }

    // 4. What was written is read back, exactly that.
    if (!written.isEmpty() && !result.sending.cancelled && m_link.LinkConnected)
        result.check = readBackPieces(written, readBackText());
    return result;
}

// Reads each piece and notes what it finds into the panel knowledge. Each byte is compared with
// the piece's own bytes. pieces must not be empty, since a frame that fails to start reports the
// first label.
VerifyOutcome AllSequence::readBackPieces(const QList<BlockRecorder::Piece> &pieces, const QString &statusText)
{
    VerifyOutcome result;
    OperationFrame frame(m_link);
    if (!frame.started()) {
        result.reading.failed.append(pieces.first().label);
        return result;
    }
    if (progress)
        progress(0);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const BlockRecorder::Piece &piece = pieces.at(i);
        // The bar reaches the end on the last piece: with 4 pieces the percents are 25, 50, 75 and
        // 100.
        const int percent = int(100 * (i + 1) / pieces.size());
        std::optional<QByteArray> read;
        // A piece in the memory place is read by offset. Any other is read as area blocks, with
        // one percent entry per block.
        if (piece.start.area == PanelPlace::kMemoryPlace) {
            read = ReadMemoryBlock(m_link, quint16(piece.start.offset), int(piece.bytes.size()), percent, statusText);
        } else {
            AreaBlocks blocks{quint8(piece.start.area), int(piece.bytes.size()), statusText, {}};
            for (int b = 0; b < piece.blocks(); ++b)
                blocks.percents.append(percent);
            read = ReadAreaBlocks(m_link, blocks);
        }
        // A failed read moves on to the next piece unless a stop, a cancel or a lost link ends the
        // whole read.
        if (!read) {
            if (!result.reading.failed.contains(piece.label))
                result.reading.failed.append(piece.label);
            if (m_link.stopRequested() || m_link.CancelRequested || !m_link.LinkConnected) {
                result.reading.cancelled = true;
                break;
            }
            continue;
        }
        if (!result.reading.done.contains(piece.label))
            result.reading.done.append(piece.label);
        const auto [area, part] = splitName(piece.label);
        // This noting is what lets runChanges compare unseen pieces after reading them.
        PanelKnowledge::note(m_link, area, part, PanelImage::fromRuns({{piece.start, *read}}));
        // Each mismatch is recorded at its own place, the piece's offset plus k, with the expected
        // and the read byte.
        for (int k = 0; k < piece.bytes.size(); ++k)
            if (read->at(k) != piece.bytes.at(k))
                result.differences.append({area, {piece.start.area, piece.start.offset + k}, quint8(piece.bytes.at(k)),
                                           quint8(read->at(k))});
    }
    return result;
}

// Builds the lines shown after a Send changes run. name turns a label into display text and falls
// back to the label itself when it is empty.
QStringList ChangesSummary(const ChangesOutcome &outcome, const std::function<QString(const QString &what)> &name)
{
    const auto named = [&name](const QString &what) { return name ? name(what) : what; };
    const AllOutcome &sending = outcome.sending;
    QStringList lines;
    const QString run = QStringLiteral("Η αποστολή αλλαγών");
    // A refused run yields this single line and nothing else.
    if (sending.refused)
        return {run + QStringLiteral(" δεν έγινε: η σύνδεση είναι με τον πίνακα άλλου πελάτη.")};
    // A lost link takes precedence over a cancel, and a cancel over a run with problems.
    if (sending.linkLost)
        lines.append(run + QStringLiteral(" σταμάτησε: η σύνδεση με τον πίνακα χάθηκε."));
    else if (sending.cancelled)
        lines.append(run + QStringLiteral(" διακόπηκε από τον χρήστη."));
    else if (!outcome.ok())
        lines.append(run + QStringLiteral(" ολοκληρώθηκε με προβλήματα."));
    else
        lines.append(run + QStringLiteral(" ολοκληρώθηκε επιτυχώς."));
    const auto list = [&named](const QStringList &whats) {
        QStringList names;
        for (const QString &what : whats)
            names.append(named(what));
        return names.join(QStringLiteral(", "));
    };
    // The parts listed are those read successfully, from both the unknown parts and the unseen
    // pieces.
    if (!outcome.readFirst.isEmpty())
        lines.append(QStringLiteral("Διαβάστηκαν πρώτα, γιατί δεν ήταν γνωστά σε αυτή τη σύνδεση: %1")
                         .arg(list(outcome.reading.done)));
    // Only a partly sent part shows its block count, since a whole part's blocks add nothing.
    if (!outcome.sent.isEmpty()) {
        QStringList went;
        for (const QString &what : outcome.sent)
            went.append(outcome.partly.contains(what)
                            ? QStringLiteral("%1 (%2 μπλοκ)").arg(named(what)).arg(outcome.blocks.value(what))
                            : named(what));
        lines.append(QStringLiteral("Στάλθηκαν: ") + went.join(QStringLiteral(", ")));
    } else if (!sending.cancelled && sending.failed.isEmpty()) {
        lines.append(QStringLiteral("Καμία αλλαγή: οι %1 περιοχές που συγκρίθηκαν είναι ίδιες με τον πίνακα· δεν στάλθηκε τίποτα.")
                         .arg(outcome.compared));
    }
    const auto failures = [&](const AllOutcome &o) {
        for (const QString &what : o.failed)
            lines.append(QStringLiteral("  • %1: %2").arg(named(what), o.reasons.value(what)));
    };
    // The count sums the read failures and the send failures.
    if (!outcome.reading.failed.isEmpty() || !sending.failed.isEmpty()) {
        lines.append(QStringLiteral("Απέτυχαν (%1):").arg(outcome.reading.failed.size() + sending.failed.size()));
        failures(outcome.reading);
        failures(sending);
    }
    for (const AllSkip &skip : sending.skipped)
        lines.append(QStringLiteral("Παραλείφθηκε: %1").arg(named(skip.area)));
    // Parts not run are listed only for a cancelled run.
    if (sending.cancelled && !sending.notRun.isEmpty())
        lines.append(QStringLiteral("Δεν στάλθηκαν (%1): %2").arg(sending.notRun.size()).arg(list(sending.notRun)));
    // Confirmation is stated only when something was actually read back. A run with no check
    // prints neither line.
    if (!outcome.check.differences.isEmpty() || !outcome.check.reading.failed.isEmpty()) {
        lines.append(QStringLiteral("Ο πίνακας δεν κρατά ό,τι στάλθηκε:"));
        lines += outcome.check.describe();
    } else if (!outcome.check.reading.done.isEmpty()) {
        lines.append(QStringLiteral("Έλεγχος με ανάγνωση: ο πίνακας κρατά ό,τι στάλθηκε."));
    }
    return lines;
}

}  // namespace delvo
