/*
 * Prints through a CUPS queue, sending each printout as a one-document PDF job and holding on to
 * it until the job's fate is known. Open proves that the scheduler answers, that the queue exists
 * and that the font loads, and throws PrinterUnusable otherwise, so a device that exists has a
 * real queue name. Deliver leaves the number of the job it sent in last_job_, and Sent, which has
 * to come after it, files the printout under that number in sent_. AfterPrintout then goes through
 * sent_ and has the printouts of aborted jobs kept. Failures of a request or a job travel as text,
 * where an empty string means success.
 */
#include "platform/printer/cups_printer.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
#include <sstream>

namespace talno {
namespace {

// printer-state-reasons that keep paper from coming out. With the suffix
// "-warning" a reason only warns (the printer still prints).
constexpr const char* kStoppingReasons[] = {"media-empty",
                                            "media-needed",
                                            "media-jam",
                                            "offline",
                                            "cover-open",
                                            "door-open",
                                            "interlock-open",
                                            "paused",
                                            "shutdown",
                                            "toner-empty",
                                            "marker-supply-empty",
                                            "input-tray-missing",
                                            "output-tray-missing",
                                            "output-area-full",
                                            "spool-area-full"};

// How long the scheduler has to answer at start.
constexpr int kConnectMilliseconds = 10000;

// Sent jobs whose printouts are kept in case CUPS aborts them; the oldest
// are let go beyond that.
constexpr size_t kWatchedJobs = 32;

// An option the destination does not carry reads as empty, which QueueNotReady matches with no
// fault: a state CUPS leaves out does not hold up printing.
std::string Option(const cups_dest_t* dest, const char* name) {
  const char* value = cupsGetOption(name, dest->num_options, dest->options);
  return value != nullptr ? value : "";
}

// One request for the queue's present state.
struct Dest {
  // A null name asks libcups for the default queue. The result is null both when there is no such
  // queue and when the request fails; cupsLastError tells the two apart.
  explicit Dest(const std::string& name)
      : dest(cupsGetNamedDest(CUPS_HTTP_DEFAULT,
                              name.empty() ? nullptr : name.c_str(), nullptr)) {
  }
  ~Dest() {
    if (dest != nullptr) cupsFreeDests(1, dest);
  }
  // A copy would free the same destination twice.
  Dest(const Dest&) = delete;
  Dest& operator=(const Dest&) = delete;
  cups_dest_t* dest;
};

std::string QueueNames() {
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    // An entry with an instance is a saved set of options for a queue, not a queue of its own.
    if (dests[i].instance == nullptr) names.emplace_back(dests[i].name);
  }
  cupsFreeDests(count, dests);
  std::sort(names.begin(), names.end());
  // std::unique drops only neighbouring duplicates, so the sort has to come first.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.empty()) return "CUPS has no queues";
  std::string list = "the queues CUPS has: ";
  for (size_t i = 0; i < names.size(); ++i) {
    list += (i == 0 ? "" : ", ") + names[i];
  }
  return list;
}

// libcups keeps only the latest error, so this has to be read before another CUPS call replaces
// it.
std::string LastError() {
  const char* why = cupsLastErrorString();
  return why != nullptr && *why != '\0' ? why : "no reason given";
}

// The state of job `id`: IPP's job-state (3 pending ... 9 completed), or 0
// when CUPS cannot say.
int JobState(int id) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[256];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr,
                   "localhost", 0, "/jobs/%d", id);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
               uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
               "requested-attributes", nullptr, "job-state");
  // cupsDoRequest frees the request whatever comes of it; only the response is left to delete
  // here.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  int state = 0;
  if (response != nullptr) {
    ipp_attribute_t* found =
        ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    if (found != nullptr) state = ippGetInteger(found, 0);
    ippDelete(response);
  }
  return state;
}

}  // namespace

// Empty when the queue can print, else the words to show. A stopped or refusing queue is named
// before the reasons are looked at, and among the reasons the first stopping one in the list wins.
std::string QueueNotReady(const std::string& state,
                          const std::string& accepting,
                          const std::string& reasons) {
  if (state == std::to_string(IPP_PSTATE_STOPPED)) return "stopped";
  if (accepting == "false") return "not accepting jobs";
  // For "media-empty-warning,media-jam-error" the first reason is cleared and matches nothing; the
  // second is cut to "media-jam", matches, and is returned whole as "media-jam-error". "none"
  // matches nothing either.
  std::istringstream list(reasons);
  std::string reason;
  while (std::getline(list, reason, ',')) {
    std::string base = reason;
    for (const char* suffix : {"-error", "-warning", "-report"}) {
      const std::string end(suffix);
      if (base.size() > end.size() &&
          base.compare(base.size() - end.size(), end.size(), end) == 0) {
        // An empty base equals none of the stopping reasons, so a warning falls through to the
        // next reason.
        if (end == "-warning")
          base.clear();
        else
          base.resize(base.size() - end.size());
        break;
      }
    }
    for (const char* stopping : kStoppingReasons) {
      if (base == stopping) return reason;
    }
  }
  return {};
}

std::unique_ptr<CupsPrinterDevice> CupsPrinterDevice::Open(
    const std::string& queue, const std::string& keep_path) {
  // A scheduler that is not there would look like one without queues.
  http_t* http =
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC,
                   cupsEncryption(), 1, kConnectMilliseconds, nullptr);
  if (http == nullptr) {
    throw PrinterUnusable("CUPS does not answer on " +
                          std::string(cupsServer()) + " (" + LastError() + ")");
  }
  // The connection was only a test; the requests below use libcups's default one.
  httpClose(http);
  std::string name;
  {
    const Dest found(queue);
    if (found.dest == nullptr) {
      if (queue.empty()) {
        throw PrinterUnusable(
            "CUPS has no default queue; name one as TALNO_PRINTER=cups:QUEUE "
            "(" +
            QueueNames() + ")");
      }
      throw PrinterUnusable("CUPS has no queue \"" + queue + "\" (" +
                            QueueNames() + ")");
    }
    // Copied because the destination is freed at the end of this block. An empty `queue` becomes
    // the default queue's real name here, so a later change of default does not move the
    // printouts.
    name = found.dest->name;
  }
  std::string why;
  std::unique_ptr<PdfFont> font = PdfFont::Load(why);
  if (font == nullptr) throw PrinterUnusable(why);
  return std::unique_ptr<CupsPrinterDevice>(
      new CupsPrinterDevice(std::move(font), name, keep_path));
}

// The base class is initialised before queue_, so the description is built from `queue` before it
// is moved away.
CupsPrinterDevice::CupsPrinterDevice(std::unique_ptr<PdfFont> font,
                                     std::string queue,
                                     const std::string& keep_path)
    : PaperPrinterDevice(std::move(font), keep_path,
                         "CUPS queue \"" + queue + "\""),
      queue_(std::move(queue)) {}

CupsPrinterDevice::~CupsPrinterDevice() = default;

Paper CupsPrinterDevice::PaperForPrintout() {
  // The queue's media-default as the scheduler states it (libcups's own
  // guess of a default size may come from the locale instead).
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  char uri[1024];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr,
                   "localhost", 0, "/printers/%s", queue_.c_str());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
               uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD,
               "requested-attributes", nullptr, "media-default");
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  // A4 stands whenever CUPS does not answer, states no default, or names a size libcups does not
  // know.
  Paper paper = A4Paper();
  if (response != nullptr) {
    // IPP_TAG_ZERO accepts a value of any type, since a media name may come as a keyword or as a
    // plain name.
    ipp_attribute_t* found =
        ippFindAttribute(response, "media-default", IPP_TAG_ZERO);
    const char* name =
        found != nullptr ? ippGetString(found, 0, nullptr) : nullptr;
    pwg_media_t* media = name != nullptr ? pwgMediaForPWG(name) : nullptr;
    // A name that is not in the standard form, such as iso_a4_210x297mm, is tried as a PPD name,
    // such as A4.
    if (media == nullptr && name != nullptr) media = pwgMediaForPPD(name);
    if (media != nullptr) {
      // libcups gives sizes in hundredths of a millimetre: 21000 by 29700 becomes 210 by 297.
      paper = PaperForMillimetres(media->width / 100.0, media->length / 100.0);
    }
    ippDelete(response);
  }
  return paper;
}

std::string CupsPrinterDevice::NotReady() {
  const Dest found(queue_);
  if (found.dest == nullptr) {
    return cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND
               ? "the queue is gone"
               : "CUPS does not answer (" + LastError() + ")";
  }
  return QueueNotReady(Option(found.dest, "printer-state"),
                       Option(found.dest, "printer-is-accepting-jobs"),
                       Option(found.dest, "printer-state-reasons"));
}

std::string CupsPrinterDevice::Deliver(const Printout& printout,
                                       const Paper& paper,
                                       const std::string& title,
                                       const std::string& tag) {
  // Cleared first, so that after a failed delivery Sent does not file the printout under the
  // previous job's number.
  last_job_ = 0;
  const int id = cupsCreateJob(CUPS_HTTP_DEFAULT, queue_.c_str(), title.c_str(),
                               0, nullptr);
  if (id == 0) return LastError();
  const std::string document = tag + ".pdf";
  if (cupsStartDocument(CUPS_HTTP_DEFAULT, queue_.c_str(), id, document.c_str(),
                        CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE) {
    // Taken before the cancel, which sets an error of its own.
    std::string why = LastError();
    (void)cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), id, 0);
    return why;
  }
  const std::string drawn =
      RenderPdf(printout, paper, font(), title, [](std::string_view bytes) {
        // False tells the renderer that CUPS takes no more data.
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.data(),
                                    bytes.size()) == HTTP_STATUS_CONTINUE;
      });
  // Called even when drawing failed: the request under way has to be ended before the connection
  // can carry the cancel.
  const ipp_status_t status =
      cupsFinishDocument(CUPS_HTTP_DEFAULT, queue_.c_str());
  // Status codes up to this one are forms of success; greater ones are errors.
  if (!drawn.empty() || status > IPP_STATUS_OK_EVENTS_COMPLETE) {
    std::string why = drawn.empty() ? LastError() : drawn;
    // A job with half a document must not print.
    (void)cupsCancelJob2(CUPS_HTTP_DEFAULT, queue_.c_str(), id, 0);
    return why;
  }
  last_job_ = id;
  return {};
}

void CupsPrinterDevice::Sent(std::unique_ptr<Printout> printout) {
  if (last_job_ == 0) return;
  sent_.push_back({last_job_, std::move(printout)});
  // The 33rd job pushes out the first; should that one be aborted later, its printout is no longer
  // here to keep.
  if (sent_.size() > kWatchedJobs) sent_.erase(sent_.begin());
}

// Asks CUPS about each watched job and rebuilds the list from those still pending, held,
// processing or stopped (states 3 to 6). An aborted job (8) is handed over once and then leaves
// the list, so it is not kept twice.
void CupsPrinterDevice::LookAtSentJobs() {
  std::vector<SentJob> watched;
  for (SentJob& job : sent_) {
    const int state = JobState(job.id);
    if (state == IPP_JSTATE_ABORTED) {
      KeepFailed(*job.printout,
                 "CUPS aborted job " + queue_ + "-" + std::to_string(job.id));
    } else if (state >= IPP_JSTATE_PENDING && state <= IPP_JSTATE_STOPPED) {
      watched.push_back(std::move(job));
    }  // completed, canceled, or no longer known: nothing to keep
  }
  sent_ = std::move(watched);
}

void CupsPrinterDevice::AfterPrintout() { LookAtSentJobs(); }

}  // namespace talno
