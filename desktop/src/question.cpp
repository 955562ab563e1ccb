#include "question.hpp"

namespace talvio {

NotReadNotice aborted_reading() {
    return NotReadNotice{"Reading this question stopped unexpectedly. Try other words.", {}};
}

}  // namespace talvio
