// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzz target of the plan reader: the first line of the input is read as a plan's header, every
// other line as an entry and as a record of a written output. What is read is written again and
// must read back the same.

#include "PlanFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t end = text.find('\n');
    PlanHeader header;
    std::string reason;
    if (!ParsePlanHeader(text.substr(0, end), header, &reason)) {
        if (reason.empty())
            std::abort();
        // The entries still go through the reader, against a header of its own.
        header = PlanHeader {};
        header.destination = "/out";
    } else {
        PlanHeader again;
        if (!ParsePlanHeader(PlanHeaderLine(header), again, &reason)
            || again.variants.size() != header.variants.size()
            || again.destination != header.destination)
            std::abort();
    }
    if (end == std::string_view::npos)
        return 0;
    text.remove_prefix(end + 1);
    while (!text.empty()) {
        const size_t next = text.find('\n');
        const std::string_view line = text.substr(0, next);
        PlanEntry entry;
        if (ParsePlanEntry(line, header, entry, &reason)) {
            PlanEntry again;
            if (!ParsePlanEntry(PlanEntryLine(entry), header, again, &reason)
                || again.source != entry.source || again.outputs.size() != entry.outputs.size())
                std::abort();
        }
        DoneRecord record;
        if (ParseDoneLine(line, record)) {
            DoneRecord again;
            if (!ParseDoneLine(DoneLine(record), again) || again.output != record.output)
                std::abort();
        }
        std::filesystem::path temporary;
        if (ParseBegunLine(line, temporary)) {
            std::filesystem::path again;
            if (!ParseBegunLine(BegunLine(temporary), again) || again != temporary)
                std::abort();
        }
        if (next == std::string_view::npos)
            break;
        text.remove_prefix(next + 1);
    }
    return 0;
}
