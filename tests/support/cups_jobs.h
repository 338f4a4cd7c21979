// Reading back what a print job asked of its CUPS queue: the job's attributes as the scheduler
// keeps them (what ipptool's get-job-attributes shows), through the server libcups talks to
// ($CUPS_SERVER, else the system's). The queues are those .ci/run adds: a cups-pdf printer
// ($TQ_CUPS_PDF_QUEUE) and one whose PPD offers printing on both sides and two trays
// ($TQ_CUPS_DUPLEX_QUEUE). The tests hold the jobs they read back and withdraw them: the one test
// that prints through cups-pdf finds its PDF among the new ones in the folder it writes to.
#pragma once

#include <cups/cups.h>

#include <cstdlib>
#include <map>
#include <string>

namespace cupsjobs {

// The queue the variable names; empty where the machine has none.
inline std::string queue(const char *szVariable) {
    const char *sz = std::getenv(szVariable);
    return sz ? sz : "";
}

// Every attribute of job nJob by name, each value as ipptool writes it ("2",
// "two-sided-long-edge", "iso_a4_210x297mm"); empty when CUPS knows no such job.
inline std::map<std::string, std::string> attributes(int nJob) {
    std::map<std::string, std::string> attrs;
    ipp_t *pRequest = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    std::string szUri = "ipp://localhost/jobs/" + std::to_string(nJob);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, szUri.c_str());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ipp_t *pResponse = cupsDoRequest(CUPS_HTTP_DEFAULT, pRequest, "/jobs/");
    if (!pResponse)
        return attrs;
    for (ipp_attribute_t *p = ippFirstAttribute(pResponse); p; p = ippNextAttribute(pResponse)) {
        if (!ippGetName(p) || ippGetGroupTag(p) != IPP_TAG_JOB)
            continue;
        char szValue[1024];
        ippAttributeString(p, szValue, sizeof szValue);
        attrs[ippGetName(p)] = szValue;
    }
    ippDelete(pResponse);
    return attrs;
}

// What the scheduler says of a queue and of its jobs, for a test whose job never came out:
// the printer's state with its reasons and message, then each job's number, state and reasons.
inline std::string queueReport(const std::string &szQueue) {
    std::string szReport;
    std::string szUri = "ipp://localhost/printers/" + szQueue;
    ipp_t *pRequest = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, szUri.c_str());
    ipp_t *pResponse = cupsDoRequest(CUPS_HTTP_DEFAULT, pRequest, "/");
    for (ipp_attribute_t *p = pResponse ? ippFirstAttribute(pResponse) : nullptr; p;
         p = ippNextAttribute(pResponse)) {
        std::string szName = ippGetName(p) ? ippGetName(p) : "";
        if (szName == "printer-state" || szName == "printer-state-reasons" ||
            szName == "printer-state-message" || szName == "printer-is-accepting-jobs") {
            char szValue[1024];
            ippAttributeString(p, szValue, sizeof szValue);
            szReport += szName + "=" + szValue + "\n";
        }
    }
    ippDelete(pResponse);
    pRequest = ippNewRequest(IPP_OP_GET_JOBS);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, szUri.c_str());
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "all");
    pResponse = cupsDoRequest(CUPS_HTTP_DEFAULT, pRequest, "/");
    for (ipp_attribute_t *p = pResponse ? ippFirstAttribute(pResponse) : nullptr; p;
         p = ippNextAttribute(pResponse)) {
        std::string szName = ippGetName(p) ? ippGetName(p) : "";
        if (szName == "job-id" || szName == "job-state" || szName == "job-state-reasons" ||
            szName == "job-printer-state-message" || szName == "job-hold-until") {
            char szValue[1024];
            ippAttributeString(p, szValue, sizeof szValue);
            szReport += (szName == "job-id" ? "" : "  ") + szName + "=" + szValue + "\n";
        }
    }
    ippDelete(pResponse);
    return szReport;
}

// Withdraws a job the tests held (job-hold-until=indefinite), so that it never prints.
inline void cancel(int nJob) {
    if (nJob > 0)
        cupsCancelJob2(CUPS_HTTP_DEFAULT, nullptr, nJob, 0);
}

// The job number in "QUEUE-12 sent to QUEUE", what the batch command says of a queue's job;
// 0 when the text says no such thing.
inline int jobOfMessage(const std::string &szOut, const std::string &szQueue) {
    std::string szPrefix = szQueue + "-";
    size_t n = szOut.find(szPrefix);
    return n == std::string::npos ? 0 : std::atoi(szOut.c_str() + n + szPrefix.size());
}

} // namespace cupsjobs
