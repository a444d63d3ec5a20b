function test_errors ()
  % Every invalid call gets its message, the first failing check in the fixed
  % order wins, and the rule echo is printed before any later failure.
  % Octave prefixes "qorvel: " and drops a trailing newline.
  m = qorvel_messages ();
  count = m.wrong_input_count;  rule = m.bad_rule;  conn = m.bad_connectivity;  image = m.bad_image;
  dims = m.too_many_dimensions;  name = m.bad_attribute_name;  empty_l = m.no_thresholds;
  klass = m.unsupported_class;  conn_rule = m.no_connectivity_rule;  attr = m.unsupported_attribute;
  lambda = m.bad_thresholds;  rule_value = m.bad_rule_value;  too_large = m.image_too_large;

  I = uint8 ([3 1 4; 1 5 9; 2 6 5]);
  L = [1 2];
  echo = @(r) ["Filtering Rule: " r "\n"];

  cases = {
    % label                              arguments                                     message     printed
    "1 input",                           {I},                                          count,      ""
    "2 inputs",                          {I, "a"},                                     count,      ""
    "6 inputs, no echo",                 {I, "a", L, 4, "min", 1},                     count,      ""
    "7 inputs",                          {I, "a", L, 4, "min", 1, 2},                  count,      ""
    "6 inputs, all invalid",             {{}, 1, [], "x", 5, 6},                       count,      ""
    "rule a number",                     {I, "a", L, 4, 5},                            rule,       ""
    "rule a cell",                       {I, "a", L, 4, {"min"}},                      rule,       ""
    "rule logical",                      {I, "a", L, 4, true},                         rule,       ""
    "rule before everything",            {{1}, 5, [], int32(8), 5},                    rule,       ""
    "echo, then connectivity",           {I, "a", L, int32(8), "min"},                 conn,       echo("min")
    "echo, then image",                  {{1}, "a", L, 4, "max"},                      image,      echo("max")
    "echo, then engine rule",            {I, "a", L, 4, "MIN"},                        rule_value, echo("MIN")
    "unknown rule",                      {I, "area", L, [], "foo"},                    rule_value, echo("foo")
    "per-cent signs echoed as text",     {I, "a", L, 4, "50%% %s %d"},                 rule_value, echo("50%% %s %d")
    "rule ends at character 0",          {I, "a", L, 4, ["mi" char(0) "n"]},           rule_value, echo("mi")
    "thresholds before rule value",      {I, "a", ones(2, 2), 4, "foo"},               lambda,     echo("foo")
    "connectivity int32",                {I, "a", L, int32(8)},                        conn,       ""
    "connectivity single",               {I, "a", L, single(4)},                       conn,       ""
    "connectivity logical",              {I, "a", L, true},                            conn,       ""
    "connectivity char",                 {I, "a", L, "8"},                             conn,       ""
    "connectivity two values",           {I, "a", L, [4 8]},                           conn,       ""
    "connectivity cell",                 {I, "a", L, {4}},                             conn,       ""
    "connectivity before image",         {{1}, "a", L, int32(8)},                      conn,       ""
    "connectivity NaN",                  {I, "a", L, NaN},                             conn_rule,  ""
    "connectivity Inf",                  {I, "a", L, Inf},                             conn_rule,  ""
    "connectivity -Inf",                 {I, "a", L, -Inf},                            conn_rule,  ""
    "connectivity 1e10",                 {I, "a", L, 1e10},                            conn_rule,  ""
    "connectivity -1e10",                {I, "a", L, -1e10},                           conn_rule,  ""
    "connectivity 2^31",                 {I, "a", L, 2^31},                            conn_rule,  ""
    "connectivity -2^31",                {I, "a", L, -2^31},                           conn_rule,  ""
    "connectivity 6",                    {I, "a", L, 6},                               conn_rule,  ""
    "connectivity -4",                   {I, "a", L, -4},                              conn_rule,  ""
    "connectivity 1",                    {I, "a", L, 1},                               conn_rule,  ""
    "connectivity rule before name",     {I, "xyz", L, 6},                             conn_rule,  ""
    "connectivity rule before lambda",   {I, "a", int32(L), 6},                        conn_rule,  ""
    "empty image",                       {zeros(0, 3, "int8"), "a", L},                image,      ""
    "[] image",                          {[], "a", L},                                 image,      ""
    "char image",                        {"abc", "a", L},                              image,      ""
    "cell image",                        {{1}, "a", L},                                image,      ""
    "struct image",                      {struct("a", 1), "a", L},                     image,      ""
    "image before name",                 {{1}, 5, L},                                  image,      ""
    "3-D image",                         {zeros(2, 2, 2, "int8"), "a", L},             dims,       ""
    "3-D image before name",             {zeros(2, 2, 2, "int8"), 5, L},               dims,       ""
    "empty name",                        {I, "", L},                                   name,       ""
    "numeric name",                      {I, 5, L},                                    name,       ""
    "cell name",                         {I, {"a"}, L},                                name,       ""
    "name before empty thresholds",      {I, 5, []},                                   name,       ""
    "empty thresholds",                  {I, "a", []},                                 empty_l,    ""
    "1x0 thresholds",                    {I, "a", zeros(1, 0)},                        empty_l,    ""
    "logical image",                     {true(2), "a", L},                            klass,      ""
    "double image",                      {double(I), "a", L},                          klass,      ""
    "single image",                      {single(I), "a", L},                          klass,      ""
    "complex image",                     {[1+2i 3], "a", L},                           klass,      ""
    "sparse image",                      {sparse([1 0; 0 2]), "a", L},                 klass,      ""
    "class after name",                  {true(2), "", L},                             name,       ""
    "class after thresholds",            {true(2), "a", []},                           empty_l,    ""
    "class before connectivity rule",    {double(I), "a", L, 6},                       klass,      ""
    "class before size limit",           {zeros(1, 32766), "a", 1},                    klass,      ""
    "name xyz",                          {I, "xyz", L},                                attr,       ""
    "name A",                            {I, "A", L},                                  attr,       ""
    "name Area",                         {I, "Area", L},                               attr,       ""
    "name AREA",                         {I, "AREA", L},                               attr,       ""
    "name Std",                          {I, "Std", L},                                attr,       ""
    "name with trailing blank",          {I, "area ", L},                              attr,       ""
    "name ar",                           {I, "ar", L},                                 attr,       ""
    "name diag",                         {I, "diag", L},                               attr,       ""
    "name deviation",                    {I, "deviation", L},                          attr,       ""
    "name stddev",                       {I, "stddev", L},                             attr,       ""
    "name ends at character 0",          {I, ["a" char(0) "rea"], L},                  "",         ""
    "name before thresholds",            {I, "xyz", int32(L)},                         attr,       ""
    "2xN thresholds",                    {I, "a", ones(2, 3)},                         lambda,     ""
    "Nx1 thresholds",                    {I, "d", [1; 2]},                             lambda,     ""
    "int32 thresholds",                  {I, "i", int32(L)},                           lambda,     ""
    "single thresholds",                 {I, "s", single(L)},                          lambda,     ""
    "logical thresholds",                {I, "area", true},                            lambda,     ""
    "char thresholds",                   {I, "diagonal", "abc"},                       lambda,     ""
    "cell thresholds",                   {I, "inertia", {1}},                          lambda,     ""
    "sparse thresholds",                 {I, "std", sparse([1 2 3])},                  lambda,     ""
    "sparse 1x1 threshold",              {I, "a", sparse(3)},                          lambda,     ""
    "32766 columns",                     {zeros(1, 32766, "int8"), "a", 1},            too_large,  ""
    "32766 rows",                        {zeros(32766, 1, "uint16"), "a", 1},          too_large,  ""
  };

  failures = {};
  for k = 1:rows (cases)
    [label, args, expected, expected_printed] = cases{k, :};
    [message, printed] = call_qorvel (args);
    if (! strcmp (message, expected))
      failures{end+1} = sprintf ("%s: message [%s], expected [%s]", label, message, expected);
    endif
    if (! strcmp (printed, expected_printed))
      failures{end+1} = sprintf ("%s: printed [%s], expected [%s]", label, printed, expected_printed);
    endif
  endfor
  report (failures, rows (cases), "bad calls");
endfunction

% The message of the call without the host's prefix ("" when the call
% succeeds), and what it printed.
function [message, printed] = call_qorvel (args)
  err = [];
  printed = evalc ("try, qorvel (args{:}); catch err, end");
  message = "";
  if (! isempty (err))
    prefix = "qorvel: ";
    message = err.message;
    if (strncmp (message, prefix, numel (prefix)))
      message = message(numel (prefix) + 1:end);
    else
      message = ["(host) " message];
    endif
  endif
endfunction

function report (failures, count, what)
  if (! isempty (failures))
    printf ("%s\n", failures{:});
    error ("%d of %d %s failed", numel (failures), count, what);
  endif
  printf ("%s: %d cases ok\n", what, count);
endfunction
