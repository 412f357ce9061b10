#pragma once
// The Beast message → Request step shared by the server and the decoder.
#include <boost/beast/http.hpp>

#include "backend/Http.h"

namespace backend {

// False on a broken escape in the target.
bool FromBeast(boost::beast::http::request<boost::beast::http::string_body>& msg, Request& req);

}  // namespace backend
