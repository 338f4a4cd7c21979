// The document's objects, its page tree and cross-reference table, and the threads that deflate
// its pages.
#include "platform/pdfwriter.h"
#include "platform/files.h"
#include "platform/pdffont.h"

#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// libdeflate's level 6 made the smallest file that still compressed faster than the pages were
// drawn; level 9 saved 2 % for twice the time.
#define DEFLATE_LEVEL 6
#define OUTPUT_BUFFER (1 << 16)
#define PAGES_ROOT 1
#define CATALOG 2
#define RESOURCES 3
#define INFO 4
#define FIRST_FREE_OBJECT 5
// Page objects go out in compressed object streams of this many: written one by one, their
// dictionaries and cross-reference entries were a fifth of the file.
#define PAGES_A_STREAM 100

bool deflate(libdeflate_compressor *pCompressor, const std::string &in, std::string *pOut) {
    size_t nBound = libdeflate_zlib_compress_bound(pCompressor, in.size());
    pOut->resize(nBound);
    size_t n = libdeflate_zlib_compress(pCompressor, in.data(), in.size(), pOut->data(), nBound);
    pOut->resize(n);
    return n > 0;
}

// One page on its way out: drawn, then deflated by whichever thread is free.
struct PageWork {
    std::string content;
    std::string packed;
    double dWidth = 0, dHeight = 0;
    bool bDone = false;
};

// A few threads that deflate pages; the pages come back in the order they went in. They start
// with the second page, so that a one-page job costs no threads.
class Deflaters {
  public:
    ~Deflaters() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        for (std::thread &t : m_threads)
            t.join();
    }
    void start(int nThreads) {
        for (int i = 0; i < nThreads; i++)
            m_threads.emplace_back([this] { work(); });
    }
    bool started() const { return !m_threads.empty(); }
    void add(std::shared_ptr<PageWork> pPage) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_todo.push_back(std::move(pPage));
        }
        m_wake.notify_one();
    }
    void waitFor(PageWork *pPage) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [pPage] { return pPage->bDone; });
    }
    bool isDone(PageWork *pPage) {
        std::lock_guard<std::mutex> lock(m_mutex);
        return pPage->bDone;
    }

  private:
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    std::deque<std::shared_ptr<PageWork>> m_todo;
    bool m_bStop = false;

    void work() {
        libdeflate_compressor *pCompressor = libdeflate_alloc_compressor(DEFLATE_LEVEL);
        for (;;) {
            std::shared_ptr<PageWork> pPage;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_bStop || !m_todo.empty(); });
                if (m_todo.empty())
                    break;
                pPage = std::move(m_todo.front());
                m_todo.pop_front();
            }
            // Without a compressor the page goes out as it is, which any reader takes.
            if (!pCompressor || !deflate(pCompressor, pPage->content, &pPage->packed))
                pPage->packed.clear();
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                pPage->bDone = true;
            }
            m_done.notify_all();
        }
        if (pCompressor)
            libdeflate_free_compressor(pCompressor);
    }
};

int deflaterCount() {
    unsigned n = std::thread::hardware_concurrency();
    return (int)std::clamp(n > 1 ? n - 1 : 1u, 1u, 8u);
}

// A text string of the document information, with the characters that need it escaped.
std::string pdfText(const std::string &sz) {
    std::string out = "(";
    for (unsigned char c : sz) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        if (c < 0x20 || c > 0x7E) {
            char szOctal[8];
            std::snprintf(szOctal, sizeof szOctal, "\\%03o", c);
            out += szOctal;
        } else {
            out += (char)c;
        }
    }
    return out + ")";
}

std::string pdfDate() {
    time_t t = time(nullptr);
    struct tm tmUtc;
    gmtime_r(&t, &tmUtc);
    char sz[32];
    std::strftime(sz, sizeof sz, "(D:%Y%m%d%H%M%SZ)", &tmUtc);
    return sz;
}

} // namespace

void pdfInteger(std::string &out, long long n) {
    char sz[24];
    int nLen = std::snprintf(sz, sizeof sz, "%lld", n);
    out.append(sz, (size_t)nLen);
}

void pdfNumber(std::string &out, double d) {
    double dRounded = std::round(d);
    if (std::fabs(d - dRounded) < 0.00005) {
        pdfInteger(out, (long long)dRounded);
        return;
    }
    char sz[32];
    int nLen = std::snprintf(sz, sizeof sz, "%.4f", d);
    while (nLen > 0 && sz[nLen - 1] == '0')
        nLen--;
    out.append(sz, (size_t)nLen);
}

void pdfNumbers(std::string &out, std::initializer_list<double> numbers) {
    for (double d : numbers) {
        pdfNumber(out, d);
        out += ' ';
    }
}

struct PdfDocument::State {
    int fd = -1;
    int nErrno = 0;
    bool bFailed = false;
    std::string szTitle;
    std::string buffer; // what is not yet written
    long long nOffset = 0; // bytes written before the buffer
    // Where each object is, by number: its offset, or the object stream it lies in and its
    // place there; an offset of 0 for one not yet written.
    struct Entry {
        long long nOffset = 0;
        int nStream = 0;
        int nIndex = 0;
    };
    std::vector<Entry> offsets{Entry{}};
    std::vector<int> pageObjects;
    std::vector<std::pair<int, std::string>> packedPages; // page objects for the next stream
    std::shared_ptr<PageWork> pDrawing; // the page being drawn; NULL between pages
    std::deque<std::shared_ptr<PageWork>> pending; // handed out, not yet written, in order
    Deflaters deflaters;
    libdeflate_compressor *pCompressor = nullptr; // the drawing thread's own
    std::vector<std::unique_ptr<PdfFace>> faces;

    void fail() {
        if (!bFailed)
            nErrno = errno ? errno : EIO;
        bFailed = true;
    }
    void flush() {
        if (!bFailed && !buffer.empty() && !writeAllTo(fd, buffer.data(), buffer.size()))
            fail();
        nOffset += (long long)buffer.size();
        buffer.clear();
    }
    void put(const std::string &sz) {
        buffer += sz;
        if (buffer.size() >= OUTPUT_BUFFER)
            flush();
    }
    long long tell() const { return nOffset + (long long)buffer.size(); }
    int reserve() {
        offsets.push_back(Entry{});
        return (int)offsets.size() - 1;
    }
    void begin(int nObject) {
        offsets[(size_t)nObject].nOffset = tell();
        std::string sz;
        pdfInteger(sz, nObject);
        put(sz + " 0 obj\n");
    }
    void stream(int nObject, const std::string &szDict, const std::string &data, bool bDeflated) {
        begin(nObject);
        std::string sz = "<<" + szDict + "/Length ";
        pdfInteger(sz, (long long)data.size());
        put(sz + (bDeflated ? "/Filter/FlateDecode" : "") + ">>\nstream\n");
        put(data);
        put("\nendstream\nendobj\n");
    }
    void writePage(PageWork &page) {
        int nContent = reserve();
        bool bPacked = !page.packed.empty();
        stream(nContent, "", bPacked ? page.packed : page.content, bPacked);
        int nPage = reserve();
        std::string sz = "<</Type/Page/Parent 1 0 R/MediaBox[0 0 ";
        pdfNumber(sz, page.dWidth);
        sz += ' ';
        pdfNumber(sz, page.dHeight);
        sz += "]/Resources 3 0 R/Contents ";
        pdfInteger(sz, nContent);
        packedPages.emplace_back(nPage, sz + " 0 R>>");
        pageObjects.push_back(nPage);
        if (packedPages.size() >= PAGES_A_STREAM)
            writePageObjects();
    }
    void writePageObjects() {
        if (packedPages.empty())
            return;
        int nStream = reserve();
        std::string szIndex, szObjects;
        for (size_t i = 0; i < packedPages.size(); i++) {
            pdfInteger(szIndex, packedPages[i].first);
            szIndex += ' ';
            pdfInteger(szIndex, (long long)szObjects.size());
            szIndex += ' ';
            szObjects += packedPages[i].second + '\n';
            offsets[(size_t)packedPages[i].first] = Entry{0, nStream, (int)i};
        }
        std::string szDict = "/Type/ObjStm/N ";
        pdfInteger(szDict, (long long)packedPages.size());
        szDict += "/First ";
        pdfInteger(szDict, (long long)szIndex.size());
        packedStream(nStream, szDict, szIndex + szObjects);
        packedPages.clear();
    }
    void packedStream(int nObject, const std::string &szDict, const std::string &data) {
        if (!pCompressor)
            pCompressor = libdeflate_alloc_compressor(DEFLATE_LEVEL);
        std::string packed;
        if (pCompressor && deflate(pCompressor, data, &packed))
            stream(nObject, szDict, packed, true);
        else
            stream(nObject, szDict, data, false);
    }
    // Writes the pages that are ready, in order; bAll waits for every one.
    void writeReady(bool bAll) {
        while (!pending.empty()) {
            PageWork *pPage = pending.front().get();
            if (bAll)
                deflaters.waitFor(pPage);
            else if (!deflaters.isDone(pPage))
                break;
            writePage(*pPage);
            pending.pop_front();
        }
    }
};

PdfDocument::PdfDocument(int fd, const std::string &szTitle) : m_p(new State) {
    m_p->fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m_p->fd < 0)
        m_p->fail();
    m_p->szTitle = szTitle;
    m_p->offsets.resize(FIRST_FREE_OBJECT);
    // Object streams are of PDF 1.5; the binary comment tells a transfer that the file is not
    // text.
    m_p->put("%PDF-1.5\n%\xE2\xE3\xCF\xD3\n");
}

PdfDocument::~PdfDocument() {
    if (m_p->fd >= 0)
        ::close(m_p->fd);
    if (m_p->pCompressor)
        libdeflate_free_compressor(m_p->pCompressor);
}

void PdfDocument::beginPage(double dWidth, double dHeight) {
    m_p->pDrawing = std::make_shared<PageWork>();
    m_p->pDrawing->dWidth = dWidth;
    m_p->pDrawing->dHeight = dHeight;
}

std::string &PdfDocument::content() {
    return m_p->pDrawing->content;
}

bool PdfDocument::endPage() {
    State &s = *m_p;
    std::shared_ptr<PageWork> pPage = std::move(s.pDrawing);
    if (!pPage)
        return !s.bFailed;
    // The first page is deflated here: a job of one page starts no threads, and while it is
    // deflated the threads for the next ones start.
    if (s.pageObjects.empty() && s.pending.empty()) {
        if (!s.pCompressor)
            s.pCompressor = libdeflate_alloc_compressor(DEFLATE_LEVEL);
        if (!s.pCompressor || !deflate(s.pCompressor, pPage->content, &pPage->packed))
            pPage->packed.clear();
        s.writePage(*pPage);
        return !s.bFailed;
    }
    if (!s.deflaters.started())
        s.deflaters.start(deflaterCount());
    pPage->bDone = false;
    s.pending.push_back(pPage);
    s.deflaters.add(pPage);
    // The pages in flight stay few, so that memory does not grow with the document.
    if ((int)s.pending.size() > 4 * deflaterCount())
        s.deflaters.waitFor(s.pending.front().get());
    s.writeReady(false);
    return !s.bFailed;
}

PdfFace *PdfDocument::keepFace(std::unique_ptr<PdfFace> pFace) {
    m_p->faces.push_back(std::move(pFace));
    return m_p->faces.back().get();
}

PdfFace *PdfDocument::findFace(const std::string &szKey) const {
    for (const auto &pFace : m_p->faces)
        if (pFace->key() == szKey)
            return pFace.get();
    return nullptr;
}

int PdfDocument::reserveObject() {
    return m_p->reserve();
}

bool PdfDocument::writeObject(int nObject, const std::string &szBody) {
    m_p->begin(nObject);
    m_p->put(szBody + "\nendobj\n");
    return !m_p->bFailed;
}

bool PdfDocument::writeStream(int nObject, const std::string &szDict, const std::string &data) {
    m_p->packedStream(nObject, szDict, data);
    return !m_p->bFailed;
}

bool PdfDocument::finish() {
    State &s = *m_p;
    endPage();
    s.writeReady(true);
    std::string szFonts;
    for (const auto &pFace : s.faces)
        pFace->write(this, &szFonts);
    writeObject(RESOURCES, "<</Font <<" + szFonts + ">> /ProcSet [/PDF /Text]>>");
    std::string szKids;
    for (int n : s.pageObjects) {
        pdfInteger(szKids, n);
        szKids += " 0 R ";
    }
    std::string szCount;
    pdfInteger(szCount, (long long)s.pageObjects.size());
    writeObject(PAGES_ROOT, "<</Type /Pages /Kids [" + szKids + "] /Count " + szCount + ">>");
    writeObject(CATALOG, "<</Type /Catalog /Pages 1 0 R>>");
    writeObject(INFO, "<</Title " + pdfText(s.szTitle) +
                          " /Creator (Tallyquill) /Producer (Tallyquill) /CreationDate " +
                          pdfDate() + ">>");
    s.writePageObjects();
    // The cross-reference stream: a type, 4 bytes of offset or stream, 2 of index.
    int nXref = s.reserve();
    s.offsets[(size_t)nXref].nOffset = s.tell();
    std::string entries;
    for (size_t i = 0; i < s.offsets.size(); i++) {
        const State::Entry &e = s.offsets[i];
        // Object 0 and an object reserved and never written are free entries.
        int nType = e.nStream ? 2 : e.nOffset ? 1 : 0;
        unsigned long long nField = e.nStream ? (unsigned long long)e.nStream
                                              : (unsigned long long)e.nOffset;
        unsigned nSecond = e.nStream ? (unsigned)e.nIndex : nType == 0 && i == 0 ? 65535u : 0u;
        entries += (char)nType;
        for (int nShift = 24; nShift >= 0; nShift -= 8)
            entries += (char)((nField >> nShift) & 0xFF);
        entries += (char)((nSecond >> 8) & 0xFF);
        entries += (char)(nSecond & 0xFF);
    }
    std::string szDict = "/Type/XRef/W[1 4 2]/Size ";
    pdfInteger(szDict, (long long)s.offsets.size());
    szDict += "/Root 2 0 R/Info 4 0 R";
    long long nXrefAt = s.tell();
    s.packedStream(nXref, szDict, entries);
    std::string szTrailer = "startxref\n";
    pdfInteger(szTrailer, nXrefAt);
    s.put(szTrailer + "\n%%EOF\n");
    s.flush();
    if (s.fd >= 0) {
        if (fsync(s.fd) != 0)
            s.fail();
        if (::close(s.fd) != 0)
            s.fail();
        s.fd = -1;
    }
    return !s.bFailed;
}

int PdfDocument::error() const {
    return m_p->nErrno;
}

} // namespace platform
