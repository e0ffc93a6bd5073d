#include "Cli/CliSetResult.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace cli {
namespace {

// JsonQuote writes each byte as the code point of its value; this reads it back.
std::string Bytes(const QJsonValue& value) { return value.toString().toLatin1().toStdString(); }

}  // namespace

const char* SetResult::Result() const
{
    // Only a dry run with status 0 is "planned"; one that failed with 1 or 2 is "failed".
    if (dryRun && status == 0)
        return "planned";
    if (status == 0)
        return "done";
    if (status == 3)
        return "not-found-again";
    return "failed";
}

JsonObject SetResultJson(const SetResult& r)
{
    JsonObject o;
    o.Add("index", int64_t(r.index))
        .Add("target", r.target)
        .Add("mac", r.mac)
        .Add("result", r.Result())
        .Add("status", int64_t(r.status))
        .Add("written", r.written)
        .Add("lookedForAgain", r.lookedForAgain);
    if (r.lookedForAgain)
        o.Add("foundAt", r.foundAt).Add("reachable", r.reachable);
    else
        o.Raw("foundAt", "null").Raw("reachable", "null");
    if (r.verified.empty()) {
        o.Raw("verified", "null");
    } else {
        // By name, as reading them back orders them, so a result read back prints the same.
        std::vector<std::pair<std::string, bool>> sorted = r.verified;
        std::sort(sorted.begin(), sorted.end());
        JsonObject fields;
        for (const auto& [field, same] : sorted)
            fields.Add(field, same);
        o.Add("verified", fields);
    }
    o.Add("message", r.message).Add("changed", r.Changed());
    // By name, as reading them back orders them (see verified).
    SetDifferences sorted = r.differences;
    std::sort(sorted.begin(), sorted.end(),
              [](const SettingDifference& a, const SettingDifference& b) { return a.name < b.name; });
    JsonObject before, after, secrets;
    for (const SettingDifference& d : sorted) {
        before.Add(d.name, d.before);
        after.Add(d.name, d.after);
        if (d.secret)
            secrets.Add(d.name, d.differs);
    }
    o.Add("before", before).Add("after", after).Add("secretsChanged", secrets);
    if (r.dryRun) {
        std::string lines = "[";
        for (size_t i = 0; i < r.plan.size(); ++i)
            lines += (i ? "," : "") + JsonQuote(r.plan[i]);
        o.Raw("plan", lines + "]");
    }
    return o;
}

bool ParseSetResultJson(const QByteArray& json, SetResult& r)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isArray() || document.array().isEmpty() || !document.array().at(0).isObject())
        return false;
    const QJsonObject o = document.array().at(0).toObject();
    if (!o.value("status").isDouble() || !o.value("target").isString())
        return false;
    r.index = o.value("index").toInt(r.index);
    r.target = Bytes(o.value("target"));
    r.mac = Bytes(o.value("mac"));
    r.status = o.value("status").toInt();
    r.dryRun = o.value("result").toString() == "planned";
    r.written = o.value("written").toBool();
    r.lookedForAgain = o.value("lookedForAgain").toBool();
    r.foundAt = Bytes(o.value("foundAt"));
    r.reachable = o.value("reachable").toBool();
    r.verified.clear();
    const QJsonObject fields = o.value("verified").toObject();
    for (auto field = fields.begin(); field != fields.end(); ++field)
        r.verified.emplace_back(field.key().toStdString(), field.value().toBool());
    r.message = Bytes(o.value("message"));
    const QJsonObject before = o.value("before").toObject(), after = o.value("after").toObject();
    const QJsonObject secrets = o.value("secretsChanged").toObject();
    r.differences.clear();
    for (auto it = before.begin(); it != before.end(); ++it) {
        SettingDifference d{it.key().toStdString(), it.value().toString(), after.value(it.key()).toString()};
        d.secret = secrets.contains(it.key());
        d.differs = d.secret ? secrets.value(it.key()).toBool() : d.before != d.after;
        r.differences.push_back(d);
    }
    r.wouldChange = r.dryRun ? o.value("changed").toBool() : AnyDiffers(r.differences);
    r.plan.clear();
    for (const QJsonValue& line : o.value("plan").toArray())
        r.plan.push_back(Bytes(line));
    return true;
}

}  // namespace cli
